<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it">
<context>
    <name>CommandLineParser</name>
    <message>
        <source>Set application locale, e.g. --locale en, --locale en_AU, --locale ja, etc.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>locale</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show this help information.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show application version information.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Korvan application suite</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Main</name>
    <message>
        <source>Vireloop</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
