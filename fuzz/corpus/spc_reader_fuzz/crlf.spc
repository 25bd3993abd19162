<?xml version="1.0" encoding="UTF-8"?>
<theme>
  <watermark text="Sunset &amp; Sea"/>
  <headline text="Evening"/>
  <description text="A warm theme"/>
  <model name="Kestrel_K200"/>
  <model name="Heron_H350"/>
  <txt label="Title:" text="Amber Dusk"/>
  <txt label="Author:" text="A"/>
  <txt label="Author:" text="B"/>
  <url label="URL:" text="http://example.invalid/t?a=1&amp;b=2"/>
  <txt label="Price:" text="0.99"/>
  <txt label="Version:" text="1.0"/>
  <txt label="Published:" text="2024-05-17"/>
  <txt label="Resolution:" text="128x160"/>
  <txt label="Vendor:" text="V"/>
  <txt label="Title: " text="ignored"/>
  <set name="theme_type" value="standard"/>
  <res key="idle_background" file="images\idle.png"/>
  <res key="skin_scheme" file="scheme.col"/>
  <res key="standard_ringtone" file="sounds/ring.mid"/>
</theme>
