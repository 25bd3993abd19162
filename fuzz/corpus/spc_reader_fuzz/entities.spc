<?xml version="1.0"?>
<!DOCTYPE t [
<!ENTITY a "aaaaaaaaaa">
<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">
<!ENTITY c "&b;&b;&b;&b;&b;&b;">
<!ENTITY x SYSTEM "file:///etc/passwd">
]>
<t><headline text="&c;"/><description text="&x;"/><txt l="Title:" t="&#65;&#x42;&lt;"/></t>