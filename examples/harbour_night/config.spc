<?xml version="1.0" encoding="UTF-8"?>
<!-- Harbour Night: the system theme of the Heron H350 (240 x 320). -->
<theme>
  <txt label="Title:" value="Harbour Night"/>
  <txt label="Author:" value="Søren Åkerström"/>
  <txt label="Published:" value="2025-09-15"/>
  <txt label="Version:" value="2.0"/>
  <txt label="Resolution:" value="240x320"/>
  <txt label="Vendor:" value="Northlight Themes"/>
  <txt label="Price:" value="free"/>
  <url label="URL:" value="http://themes.example.org/harbour-night"/>
  <watermark value="Northlight · factory theme"/>
  <headline value="Moonlight over a quiet harbour"/>
  <description value="Moonlight &amp; lantern glow on dark water: deep blue menus, a lighthouse at the start and a calm bell for messages. Größe: 240×320."/>
  <model value="Heron_H350"/>
  <set name="theme_type" value="standard"/>

  <!-- Skin images, under the keys of the Heron H350 tag file. The menu icons lie in the
       sub-folder "icons"; the file values use the Windows separator, as Norvek's own tools
       write them. -->
  <res key="idle_background" file="idle_background.png"/>
  <res key="status_bar" file="status_bar.png"/>
  <res key="title_bar" file="title_bar.png"/>
  <res key="softkey_bar" file="softkey_bar.png"/>
  <res key="menu_background" file="menu_background.png"/>
  <res key="menu_highlight" file="menu_highlight.png"/>
  <res key="menu_icon_messages" file="icons\messages.png"/>
  <res key="menu_icon_contacts" file="icons\contacts.png"/>
  <res key="menu_icon_settings" file="icons\settings.png"/>
  <res key="menu_icon_camera" file="icons\camera.png"/>
  <res key="menu_icon_media" file="icons\media.png"/>
  <res key="menu_icon_calendar" file="icons\calendar.png"/>
  <res key="list_highlight" file="list_highlight.png"/>
  <res key="scroll_thumb" file="scroll_thumb.png"/>
  <res key="dialog_frame" file="dialog_frame.png"/>

  <!-- The skin scheme: the theme's colours. -->
  <res key="text_colors" file="harbour_night.col"/>

  <!-- Content: wallpaper, ringtones and the switch-on animation. -->
  <res key="Idle_Wallpaper" file="wallpaper.png"/>
  <res key="standard_ringtone" file="sounds/harbour_bells.mid"/>
  <res key="standard_msg_ringtone" file="sounds/harbour_ping.mid"/>
  <res key="switch_on_animation" file="lighthouse.gif"/>
</theme>
