<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>LvW</name>
    <message>
        <source>Card</source>
        <translation>Karte</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
</context>
<context>
    <name>Main</name>
    <message>
        <source>Serial Interface (RS232)</source>
        <translation>Serielle Schnittstelle (RS232)</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>Lock Cards</source>
        <translation>Karten sperren</translation>
    </message>
    <message>
        <source>Anti-Repeat</source>
        <translation>Wiederholschutz</translation>
    </message>
    <message>
        <source>Step</source>
        <translation>Schrittweite</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Verbinden</translation>
    </message>
    <message>
        <source>further write operations could not be possible</source>
        <translation>die Karten lassen sich danach möglicherweise nicht mehr beschreiben</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>delete selection</source>
        <translation>Auswahl löschen</translation>
    </message>
    <message>
        <source>Generate</source>
        <translation>Erzeugen</translation>
    </message>
    <message>
        <source>generate (add to list)</source>
        <translation>erzeugen (an die Liste anhängen)</translation>
    </message>
    <message>
        <source>start writing</source>
        <translation>Schreiben starten</translation>
    </message>
    <message>
        <source>Skip / Next</source>
        <translation>Überspringen / Weiter</translation>
    </message>
    <message>
        <source>skip current / go to the next one</source>
        <translation>aktuelle Karte überspringen / weiter zur nächsten</translation>
    </message>
    <message>
        <source>too many card numbers (%1), at most %2 at a time</source>
        <translation>zu viele Kartennummern (%1), höchstens %2 auf einmal</translation>
    </message>
    <message>
        <source>Add %1 card numbers to the list?</source>
        <translation>%1 Kartennummern zur Liste hinzufügen?</translation>
    </message>
    <message>
        <source>format needs a Z block</source>
        <translation>Format benötigt einen Z-Block</translation>
    </message>
    <message>
        <source>disconnect</source>
        <translation>Verbindung trennen</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Are you sure you want to lock the cards forever?</source>
        <translation>Sollen die Karten wirklich dauerhaft gesperrt werden?</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>stop writing</source>
        <translation>Schreiben beenden</translation>
    </message>
    <message>
        <source>port error</source>
        <translation>Schnittstellenfehler</translation>
    </message>
    <message>
        <source>port open error</source>
        <translation>Schnittstelle lässt sich nicht öffnen</translation>
    </message>
    <message>
        <source>port speed error</source>
        <translation>Baudrate lässt sich nicht einstellen</translation>
    </message>
    <message>
        <source>waiting for device...</source>
        <translation>warte auf Lesegerät...</translation>
    </message>
    <message>
        <source>skipped</source>
        <translation>übersprungen</translation>
    </message>
    <message>
        <source>done</source>
        <translation>fertig</translation>
    </message>
    <message>
        <source>error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>waiting for card...</source>
        <translation>warte auf Karte...</translation>
    </message>
    <message>
        <source>please change card...</source>
        <translation>bitte Karte wechseln...</translation>
    </message>
    <message>
        <source>waiting for card...**</source>
        <translation>warte auf Karte...**</translation>
    </message>
    <message>
        <source>invalid number</source>
        <translation>ungültige Nummer</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>connect</source>
        <translation>verbinden</translation>
    </message>
</context>
<context>
    <name>SQCmb</name>
    <message>
        <source>Delete current</source>
        <translation>Aktuellen Eintrag löschen</translation>
    </message>
    <message>
        <source>Delete all</source>
        <translation>Alle löschen</translation>
    </message>
</context>
<context>
    <name>SQCmbLog</name>
    <message>
        <source>Clear</source>
        <translation>Leeren</translation>
    </message>
</context>
<context>
    <name>SQMain</name>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>log (click to open)</source>
        <translation>Protokoll (zum Öffnen klicken)</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
</context>
<context>
    <name>Thr</name>
    <message>
        <source>no reader answers on %1</source>
        <translation>kein Lesegerät antwortet an %1</translation>
    </message>
    <message>
        <source>the device on %1 sends without pause: not a reader?</source>
        <translation>das Gerät an %1 sendet ohne Pause: kein Lesegerät?</translation>
    </message>
    <message>
        <source>card read failed: no answer from the reader</source>
        <translation>Kartenlesen fehlgeschlagen: keine Antwort vom Lesegerät</translation>
    </message>
    <message>
        <source>card read failed: the reader&apos;s answer was not understood</source>
        <translation>Kartenlesen fehlgeschlagen: die Antwort des Lesegeräts war unverständlich</translation>
    </message>
</context>
</TS>
