<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>Fixture</name>
    <message>
        <source>Bye</source>
        <translation>Au revoir</translation>
    </message>
</context>
</TS>
