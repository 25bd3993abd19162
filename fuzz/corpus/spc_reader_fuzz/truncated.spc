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
  <txt label="Price:" text="