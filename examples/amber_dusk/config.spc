<?xml version="1.0" encoding="UTF-8"?>
<!-- Amber Dusk: a user theme for the Kestrel K200 (128 x 160). -->
<theme>
  <txt label="Title:" value="Amber Dusk"/>
  <txt label="Author:" value="Inès Moreau-Dalgård"/>
  <txt label="Published:" value="2025-06-01"/>
  <txt label="Version:" value="1.2"/>
  <txt label="Resolution:" value="128x160"/>
  <txt label="Vendor:" value="Moss &amp; Fern Studio"/>
  <txt label="Price:" value="0,99 €"/>
  <url label="URL:" value="http://themes.example.com/amber-dusk"/>
  <watermark value="© 2025 Moss and Fern Studio"/>
  <headline value="Warm evening light, all day long"/>
  <description value="A low sun over the hills, a hand-drawn clock face and soft amber menus — with a two-bar ringtone to match."/>
  <model value="Kestrel_K200"/>
  <set name="theme_type" value="normal"/>

  <!-- The skin scheme: the theme's colours. -->
  <res key="text_colors" file="amber_dusk.col"/>

  <!-- Content: wallpaper, ringtones and the switch-on animation. -->
  <res key="Idle_Wallpaper" file="wallpaper.png"/>
  <res key="standard_ringtone" file="dusk_ringtone.mid"/>
  <res key="standard_msg_ringtone" file="dusk_chime.mid"/>
  <res key="switch_on_animation" file="sunrise.gif"/>

  <!-- Skin images, under the keys of the Kestrel K200 tag file. -->
  <res key="idle_background" file="idle_background.png"/>
  <res key="idle_clock_face" file="clock_face.png"/>
  <res key="title_bar" file="title_bar.png"/>
  <res key="softkey_bar" file="softkey_bar.png"/>
  <res key="menu_background" file="menu_background.png"/>
  <res key="list_highlight" file="list_highlight.png"/>
  <res key="dialog_frame" file="dialog_frame.png"/>
  <res key="menu_icon_messages" file="icons/messages.png"/>
  <res key="menu_icon_contacts" file="icons/contacts.png"/>
  <res key="menu_icon_settings" file="icons/settings.png"/>
  <res key="menu_icon_camera" file="icons/camera.png"/>

  <!-- The shop's preview picture: no tag names it, so the conversion leaves it out. -->
  <res key="theme_preview" file="preview.png"/>
</theme>
