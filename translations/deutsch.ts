<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>BatchDialog</name>
    <message>
        <source>Open batch</source>
        <translation>Charge öffnen</translation>
    </message>
    <message>
        <source>Filter: any text of a row</source>
        <translation>Filter: beliebiger Text einer Zeile</translation>
    </message>
</context>
<context>
    <name>BatchListing</name>
    <message>
        <source>ID</source>
        <translation>Nr.</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Bezeichnung</translation>
    </message>
    <message>
        <source>Created</source>
        <translation>Angelegt</translation>
    </message>
    <message>
        <source>Desks</source>
        <translation>Plätze</translation>
    </message>
    <message>
        <source>Holds</source>
        <translation>Inhalt</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Versionsziffer</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>Gesamt</translation>
    </message>
    <message>
        <source>Last activity</source>
        <translation>Letzte Aktivität</translation>
    </message>
    <message>
        <source>imported from %1</source>
        <translation>importiert aus %1</translation>
    </message>
    <message>
        <source> by %1</source>
        <translation> in Schritten von %1</translation>
    </message>
</context>
<context>
    <name>BatchMenu</name>
    <message>
        <source>Batch</source>
        <translation>Charge</translation>
    </message>
    <message>
        <source>New batch</source>
        <translation>Neue Charge</translation>
    </message>
    <message>
        <source>Open batch...</source>
        <translation>Charge öffnen...</translation>
    </message>
    <message>
        <source>Export journal...</source>
        <translation>Journal exportieren...</translation>
    </message>
    <message>
        <source>Export journal</source>
        <translation>Journal exportieren</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>CSV-Dateien (*.csv)</translation>
    </message>
    <message>
        <source>Rename batch...</source>
        <translation>Charge umbenennen...</translation>
    </message>
    <message>
        <source>Import numbers...</source>
        <translation>Nummern importieren...</translation>
    </message>
    <message>
        <source>Report...</source>
        <translation>Bericht...</translation>
    </message>
    <message>
        <source>Delivery report</source>
        <translation>Lieferbericht</translation>
    </message>
    <message>
        <source>The delivery report of batch %1: which number went onto which card.</source>
        <translation>Der Lieferbericht der Charge %1: welche Nummer auf welche Karte kam.</translation>
    </message>
    <message>
        <source>Save PDF...</source>
        <translation>PDF speichern...</translation>
    </message>
    <message>
        <source>Save CSV...</source>
        <translation>CSV speichern...</translation>
    </message>
    <message>
        <source>Print...</source>
        <translation>Drucken...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>PDF files (*.pdf)</source>
        <translation>PDF-Dateien (*.pdf)</translation>
    </message>
</context>
<context>
    <name>CardLookup</name>
    <message>
        <source>not in the journal</source>
        <translation>nicht im Journal</translation>
    </message>
    <message>
        <source>the journal has this number on %1 cards: %2 — check them</source>
        <translation>das Journal hat diese Nummer auf %1 Karten: %2 — prüfen</translation>
    </message>
    <message>
        <source>%1 — batch %2, done %3 by %4</source>
        <translation>%1 — Charge %2, erledigt %3 von %4</translation>
    </message>
    <message>
        <source>%1 — batch %2, done %3 by %4 on card %5</source>
        <translation>%1 — Charge %2, erledigt %3 von %4 auf Karte %5</translation>
    </message>
    <message>
        <source>the journal has this number on card %1, this card is %2 — check it</source>
        <translation>das Journal hat diese Nummer auf Karte %1, diese Karte ist %2 — prüfen</translation>
    </message>
    <message>
        <source>%1 — batch %2, done %3 by %4 on this card</source>
        <translation>%1 — Charge %2, erledigt %3 von %4 auf dieser Karte</translation>
    </message>
</context>
<context>
    <name>DeliveryReport</name>
    <message>
        <source>yes</source>
        <translation>ja</translation>
    </message>
    <message>
        <source>no</source>
        <translation>nein</translation>
    </message>
    <message>
        <source>number</source>
        <translation>Nummer</translation>
    </message>
    <message>
        <source>EM4100 ID</source>
        <translation>EM4100-ID</translation>
    </message>
    <message>
        <source>card serial</source>
        <translation>Kartenseriennummer</translation>
    </message>
    <message>
        <source>card kind</source>
        <translation>Kartentyp</translation>
    </message>
    <message>
        <source>locked</source>
        <translation>gesperrt</translation>
    </message>
    <message>
        <source>time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>desk</source>
        <translation>Arbeitsplatz</translation>
    </message>
    <message>
        <source>Delivery report: batch %1</source>
        <translation>Lieferbericht: Charge %1</translation>
    </message>
    <message>
        <source>Delivery report: batch %1, %2</source>
        <translation>Lieferbericht: Charge %1, %2</translation>
    </message>
    <message>
        <source>Cards: none</source>
        <translation>Karten: keine</translation>
    </message>
    <message>
        <source>Cards: %1</source>
        <translation>Karten: %1</translation>
    </message>
    <message>
        <source>Cards: %1 to %2</source>
        <translation>Karten: %1 bis %2</translation>
    </message>
    <message>
        <source>Order reference: %1</source>
        <translation>Bestellzeichen: %1</translation>
    </message>
    <message>
        <source>none</source>
        <translation>keine</translation>
    </message>
    <message>
        <source>Desks: %1</source>
        <translation>Arbeitsplätze: %1</translation>
    </message>
    <message>
        <source>Program version %1</source>
        <translation>Programmversion %1</translation>
    </message>
    <message>
        <source>page %1 of %2</source>
        <translation>Seite %1 von %2</translation>
    </message>
    <message>
        <source>Numbers in the batch</source>
        <translation>Nummern in der Charge</translation>
    </message>
    <message>
        <source>Done (delivered)</source>
        <translation>Fertig (geliefert)</translation>
    </message>
    <message>
        <source>Written over later</source>
        <translation>Später überschrieben</translation>
    </message>
    <message>
        <source>Unsure</source>
        <translation>Unsicher</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Skipped</source>
        <translation>Übersprungen</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Offen</translation>
    </message>
    <message>
        <source>Refused</source>
        <translation>Abgewiesen</translation>
    </message>
    <message>
        <source>Invalid</source>
        <translation>Ungültig</translation>
    </message>
    <message>
        <source>Being written</source>
        <translation>Werden geschrieben</translation>
    </message>
    <message>
        <source>Card written over, not written again</source>
        <translation>Karte überschrieben, nicht neu geschrieben</translation>
    </message>
    <message>
        <source>Done elsewhere</source>
        <translation>Anderswo fertig</translation>
    </message>
    <message>
        <source>First card</source>
        <translation>Erste Karte</translation>
    </message>
    <message>
        <source>Last card</source>
        <translation>Letzte Karte</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Dauer</translation>
    </message>
    <message>
        <source>%1 h %2 min</source>
        <translation>%1 Std. %2 Min.</translation>
    </message>
    <message>
        <source>Cards per hour</source>
        <translation>Karten pro Stunde</translation>
    </message>
    <message>
        <source>Times</source>
        <translation>Zeiten</translation>
    </message>
    <message>
        <source>local time (UTC%1)</source>
        <translation>Ortszeit (UTC%1)</translation>
    </message>
    <message>
        <source>Summary</source>
        <translation>Übersicht</translation>
    </message>
    <message>
        <source>Desk</source>
        <translation>Arbeitsplatz</translation>
    </message>
    <message>
        <source>Cards</source>
        <translation>Karten</translation>
    </message>
    <message>
        <source>Delivered cards by desk</source>
        <translation>Gelieferte Karten nach Arbeitsplatz</translation>
    </message>
    <message>
        <source>Cards written per 10 minutes</source>
        <translation>Geschriebene Karten je 10 Minuten</translation>
    </message>
    <message>
        <source>no cards written</source>
        <translation>keine Karten geschrieben</translation>
    </message>
    <message>
        <source>%1: %2 cards</source>
        <translation>%1: %2 Karten</translation>
    </message>
    <message>
        <source>Number</source>
        <translation>Nummer</translation>
    </message>
    <message>
        <source>Serial</source>
        <translation>Seriennummer</translation>
    </message>
    <message>
        <source>Kind</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>Locked</source>
        <translation>Gesperrt</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>Delivered cards: %1</source>
        <translation>Gelieferte Karten: %1</translation>
    </message>
    <message>
        <source>No card of this batch was delivered.</source>
        <translation>Keine Karte dieser Charge wurde geliefert.</translation>
    </message>
    <message>
        <source>open</source>
        <translation>offen</translation>
    </message>
    <message>
        <source>being written</source>
        <translation>wird geschrieben</translation>
    </message>
    <message>
        <source>done in batch %1</source>
        <translation>fertig in Charge %1</translation>
    </message>
    <message>
        <source>done for another item</source>
        <translation>fertig für einen anderen Eintrag</translation>
    </message>
    <message>
        <source>error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>skipped</source>
        <translation>übersprungen</translation>
    </message>
    <message>
        <source>refused</source>
        <translation>abgewiesen</translation>
    </message>
    <message>
        <source>invalid</source>
        <translation>ungültig</translation>
    </message>
    <message>
        <source>unsure — check this card</source>
        <translation>unsicher — diese Karte prüfen</translation>
    </message>
    <message>
        <source>card written over</source>
        <translation>Karte überschrieben</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Not delivered: %1</source>
        <translation>Nicht geliefert: %1</translation>
    </message>
    <message>
        <source>Every number of the batch was delivered.</source>
        <translation>Jede Nummer der Charge wurde geliefert.</translation>
    </message>
    <message>
        <source>cannot write the delivery list: %1</source>
        <translation>die Lieferliste lässt sich nicht schreiben: %1</translation>
    </message>
    <message>
        <source>cannot write to the standard output: %1</source>
        <translation>die Standardausgabe lässt sich nicht schreiben: %1</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>%1 lässt sich nicht schreiben: %2</translation>
    </message>
    <message>
        <source>Delivery report, batch %1</source>
        <translation>Lieferbericht, Charge %1</translation>
    </message>
    <message>
        <source>cannot draw the report on this device</source>
        <translation>der Bericht lässt sich auf diesem Gerät nicht zeichnen</translation>
    </message>
</context>
<context>
    <name>ImportDialog</name>
    <message>
        <source>Import numbers</source>
        <translation>Nummern importieren</translation>
    </message>
    <message>
        <source>Choose...</source>
        <translation>Auswählen...</translation>
    </message>
    <message>
        <source>found by its heading or numbers</source>
        <translation>nach Überschrift oder Zahlen gefunden</translation>
    </message>
    <message>
        <source>Every value is an EM4100 ID in hexadecimal</source>
        <translation>Jeder Wert ist eine EM4100-ID in Hexadezimal</translation>
    </message>
    <message>
        <source>Into the current batch</source>
        <translation>In die aktuelle Charge</translation>
    </message>
    <message>
        <source>Into a new batch named:</source>
        <translation>In eine neue Charge namens:</translation>
    </message>
    <message>
        <source>the customer&apos;s order reference</source>
        <translation>Bestellzeichen des Kunden</translation>
    </message>
    <message>
        <source>List:</source>
        <translation>Liste:</translation>
    </message>
    <message>
        <source>Column:</source>
        <translation>Spalte:</translation>
    </message>
    <message>
        <source>Number lists (*.csv *.txt);;All files (*)</source>
        <translation>Nummernlisten (*.csv *.txt);;Alle Dateien (*)</translation>
    </message>
</context>
<context>
    <name>Journal</name>
    <message>
        <source>the database driver for %1 is missing</source>
        <translation>der Datenbanktreiber für %1 fehlt</translation>
    </message>
    <message>
        <source>cannot open %1: %2</source>
        <translation>%1 lässt sich nicht öffnen: %2</translation>
    </message>
    <message>
        <source>no journal location</source>
        <translation>kein Ort für das Journal</translation>
    </message>
    <message>
        <source>cannot create the folder %1</source>
        <translation>der Ordner %1 lässt sich nicht anlegen</translation>
    </message>
    <message>
        <source>the journal file %1 is gone</source>
        <translation>die Journaldatei %1 ist verschwunden</translation>
    </message>
    <message>
        <source>cannot prepare %1: %2</source>
        <translation>%1 lässt sich nicht vorbereiten: %2</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>%1 lässt sich nicht lesen: %2</translation>
    </message>
    <message>
        <source>the journal %1 has version %2, newer than this program knows (%3); it is open for reading only</source>
        <translation>das Journal %1 hat Version %2, neuer als dieses Programm kennt (%3); es ist nur zum Lesen geöffnet</translation>
    </message>
    <message>
        <source>%1 was changed by a newer program while opening; open it again</source>
        <translation>%1 wurde beim Öffnen von einem neueren Programm geändert; bitte erneut öffnen</translation>
    </message>
    <message>
        <source>cannot bring %1 to version %2: %3</source>
        <translation>%1 lässt sich nicht auf Version %2 bringen: %3</translation>
    </message>
    <message>
        <source>the journal is not open</source>
        <translation>das Journal ist nicht geöffnet</translation>
    </message>
    <message>
        <source>unknown database error</source>
        <translation>unbekannter Datenbankfehler</translation>
    </message>
    <message>
        <source>the claim on item %1 was lost</source>
        <translation>der Anspruch auf Eintrag %1 ist verloren</translation>
    </message>
    <message>
        <source>the claim on item %1 was lost: taken by %2</source>
        <translation>der Anspruch auf Eintrag %1 ist verloren: übernommen von %2</translation>
    </message>
    <message>
        <source>item %1 is not in the journal</source>
        <translation>Eintrag %1 steht nicht im Journal</translation>
    </message>
    <message>
        <source>item %1 is %2 in the journal, not %3</source>
        <translation>Eintrag %1 ist im Journal %2, nicht %3</translation>
    </message>
    <message>
        <source>%1 is not an outcome of a card</source>
        <translation>%1 ist kein Ergebnis einer Karte</translation>
    </message>
    <message>
        <source>journal error: %1</source>
        <translation>Journalfehler: %1</translation>
    </message>
    <message>
        <source>journal unreachable: %1</source>
        <translation>Journal nicht erreichbar: %1</translation>
    </message>
    <message>
        <source>journal is read-only: %1</source>
        <translation>Journal nur lesbar: %1</translation>
    </message>
    <message>
        <source>the journal file %1 is not writable</source>
        <translation>in die Journaldatei %1 kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>the journal file %1 was put in place after the write-ahead log %2 beside it was last written: the log holds changes of another file and would be applied to this one. Nothing was opened. If %1 was copied or restored, move %2 away; if not, keep both and find out which file is the journal</source>
        <translation>die Journaldatei %1 wurde dorthin gelegt, nachdem das Write-Ahead-Log %2 daneben zuletzt geschrieben wurde: das Log enthält Änderungen einer anderen Datei und würde auf diese angewandt. Nichts wurde geöffnet. Wurde %1 kopiert oder zurückgespielt, %2 wegräumen; sonst beide behalten und klären, welche Datei das Journal ist</translation>
    </message>
    <message>
        <source>the write-ahead log %2 is in use by a program that has another file open as %1 (was %1 replaced while it ran?). Nothing was opened. Close that program, then find out which file is the journal</source>
        <translation>das Write-Ahead-Log %2 wird von einem Programm benutzt, das eine andere Datei als %1 geöffnet hat (wurde %1 ersetzt, während es lief?). Nichts wurde geöffnet. Dieses Programm beenden, dann klären, welche Datei das Journal ist</translation>
    </message>
    <message>
        <source>the journal file %1 is damaged (quick_check: %2); it is open for reading only</source>
        <translation>die Journaldatei %1 ist beschädigt (quick_check: %2); sie ist nur zum Lesen geöffnet</translation>
    </message>
    <message>
        <source>there is no journal at %1</source>
        <translation>unter %1 gibt es kein Journal</translation>
    </message>
    <message>
        <source>%1 holds no journal</source>
        <translation>%1 enthält kein Journal</translation>
    </message>
    <message>
        <source>the journal %1 is open for reading only</source>
        <translation>das Journal %1 ist nur zum Lesen geöffnet</translation>
    </message>
    <message>
        <source>the claim on item %1 was lost before its card was recorded done; the card is unsure</source>
        <translation>der Anspruch auf Eintrag %1 ging verloren, bevor seine Karte als fertig verbucht war; die Karte ist unsicher</translation>
    </message>
    <message>
        <source>the call was interrupted</source>
        <translation>der Aufruf wurde abgebrochen</translation>
    </message>
    <message>
        <source>no answer within %1 s</source>
        <translation>keine Antwort innerhalb von %1 s</translation>
    </message>
</context>
<context>
    <name>JournalBatches</name>
    <message>
        <source>%1 of %2 numbers were stored</source>
        <translation>%1 von %2 Nummern wurden gespeichert</translation>
    </message>
    <message>
        <source>batch %1 is not in the journal</source>
        <translation>Charge %1 steht nicht im Journal</translation>
    </message>
</context>
<context>
    <name>JournalDelivery</name>
    <message>
        <source>batch %1 is not in the journal</source>
        <translation>Charge %1 steht nicht im Journal</translation>
    </message>
</context>
<context>
    <name>JournalExport</name>
    <message>
        <source>cannot write the export: %1</source>
        <translation>der Export lässt sich nicht schreiben: %1</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>%1 lässt sich nicht schreiben: %2</translation>
    </message>
    <message>
        <source>batch %1 is not in the journal</source>
        <translation>Charge %1 steht nicht im Journal</translation>
    </message>
</context>
<context>
    <name>JournalLocation</name>
    <message>
        <source>not a file URL: %1</source>
        <translation>keine Datei-URL: %1</translation>
    </message>
    <message>
        <source>unknown kind of journal location: %1</source>
        <translation>unbekannte Art von Journalort: %1</translation>
    </message>
    <message>
        <source>the URL names no database: %1</source>
        <translation>die URL nennt keine Datenbank: %1</translation>
    </message>
    <message>
        <source>a password does not belong in the journal location; use PGPASSWORD or ~/.pgpass</source>
        <translation>ein Passwort gehört nicht in den Journalort; PGPASSWORD oder ~/.pgpass verwenden</translation>
    </message>
    <message>
        <source>bad server address in %1</source>
        <translation>ungültige Serveradresse in %1</translation>
    </message>
    <message>
        <source>bad URL: %1</source>
        <translation>ungültige URL: %1</translation>
    </message>
    <message>
        <source>bad value for %1 in %2</source>
        <translation>ungültiger Wert für %1 in %2</translation>
    </message>
    <message>
        <source>unknown option %1 in %2</source>
        <translation>unbekannte Option %1 in %2</translation>
    </message>
    <message>
        <source>bad port in %1</source>
        <translation>ungültiger Port in %1</translation>
    </message>
    <message>
        <source>the journal location holds a NUL character</source>
        <translation>der Journalort enthält ein NUL-Zeichen</translation>
    </message>
</context>
<context>
    <name>JournalRecorder</name>
    <message>
        <source>the card list item %1 is not in the journal</source>
        <translation>der Kartenlisteneintrag %1 steht nicht im Journal</translation>
    </message>
</context>
<context>
    <name>JournalSession</name>
    <message>
        <source>%1 — cards cannot be written</source>
        <translation>%1 — Karten können nicht beschrieben werden</translation>
    </message>
    <message>
        <source>journal %1</source>
        <translation>Journal %1</translation>
    </message>
    <message>
        <source>batch of %1 restored: %2 of %3 done</source>
        <translation>Charge vom %1 wiederhergestellt: %2 von %3 fertig</translation>
    </message>
    <message>
        <source>unsure — check this card %1 (%2)</source>
        <translation>unsicher — diese Karte prüfen: %1 (%2)</translation>
    </message>
    <message>
        <source>taken by %1</source>
        <translation>belegt von %1</translation>
    </message>
    <message>
        <source>refused</source>
        <translation>abgewiesen</translation>
    </message>
    <message>
        <source>unsure — check this card</source>
        <translation>unsicher — diese Karte prüfen</translation>
    </message>
    <message>
        <source>card %1</source>
        <translation>Karte %1</translation>
    </message>
    <message>
        <source>overwritten</source>
        <translation>überschrieben</translation>
    </message>
    <message>
        <source>%1 of the %2 numbers were already written to cards (first: %3, %4). Add them anyway?</source>
        <translation>%1 der %2 Nummern wurden schon auf Karten geschrieben (erste: %3, %4). Trotzdem hinzufügen?</translation>
    </message>
    <message>
        <source>%1 of the %2 numbers were already written to cards (first: %3, %4), %5 more stand in the list already. Add them anyway?</source>
        <translation>%1 der %2 Nummern wurden schon auf Karten geschrieben (erste: %3, %4), %5 weitere stehen schon in der Liste. Trotzdem hinzufügen?</translation>
    </message>
    <message>
        <source>%1 of the %2 numbers stand in the list already (first: %3). Add them anyway?</source>
        <translation>%1 der %2 Nummern stehen schon in der Liste (erste: %3). Trotzdem hinzufügen?</translation>
    </message>
    <message>
        <source>Add all</source>
        <translation>Alle hinzufügen</translation>
    </message>
    <message>
        <source>Only new ones</source>
        <translation>Nur neue</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>no new numbers, nothing generated</source>
        <translation>keine neuen Nummern, nichts erzeugt</translation>
    </message>
    <message>
        <source>%1 — nothing generated</source>
        <translation>%1 — nichts erzeugt</translation>
    </message>
    <message>
        <source>no journal</source>
        <translation>kein Journal</translation>
    </message>
    <message>
        <source>%1 of the %2 numbers in the list are already done. Leave them out?</source>
        <translation>%1 der %2 Nummern der Liste sind schon fertig. Weglassen?</translation>
    </message>
    <message>
        <source>Leave out</source>
        <translation>Weglassen</translation>
    </message>
    <message>
        <source>Write again</source>
        <translation>Erneut schreiben</translation>
    </message>
    <message>
        <source>%1 — pass stopped</source>
        <translation>%1 — Durchgang angehalten</translation>
    </message>
    <message>
        <source>Journal</source>
        <translation>Journal</translation>
    </message>
    <message>
        <source>done by %1</source>
        <translation>fertig von %1</translation>
    </message>
    <message>
        <source>card %1 held %2 (written %3)</source>
        <translation>Karte %1 trug %2 (geschrieben %3)</translation>
    </message>
    <message>
        <source>New batch</source>
        <translation>Neue Charge</translation>
    </message>
    <message>
        <source>The current batch is not finished: %1 of %2 numbers are done. Start a new batch?</source>
        <translation>Die aktuelle Charge ist nicht abgeschlossen: %1 von %2 Nummern sind fertig. Neue Charge beginnen?</translation>
    </message>
    <message>
        <source>new batch</source>
        <translation>neue Charge</translation>
    </message>
    <message>
        <source>batch of %1 opened: %2 of %3 done</source>
        <translation>Charge vom %1 geöffnet: %2 von %3 fertig</translation>
    </message>
    <message>
        <source>journal exported to %1: %2 rows</source>
        <translation>Journal nach %1 exportiert: %2 Zeilen</translation>
    </message>
    <message>
        <source>done in batch %1</source>
        <translation>fertig in Charge %1</translation>
    </message>
    <message>
        <source>%1 of the %2 numbers are done, being written or unsure in the journal (first: %3)%4. Add them anyway?</source>
        <translation>%1 der %2 Nummern sind im Journal fertig, werden gerade geschrieben oder sind unsicher (erste: %3)%4. Trotzdem hinzufügen?</translation>
    </message>
    <message>
        <source>, %1 more stand in the list already</source>
        <translation>, %1 weitere stehen schon in der Liste</translation>
    </message>
    <message>
        <source>%1 on card %2</source>
        <translation>%1 auf Karte %2</translation>
    </message>
    <message>
        <source>%1 more</source>
        <translation>%1 weitere</translation>
    </message>
    <message>
        <source>These numbers may already be on a card, as an attempt to write them ended without an outcome: %1. The pass asks for each of those cards to check it; a number goes onto another card only when its card does not hold it, or on your answer.</source>
        <translation>Diese Nummern stehen vielleicht schon auf einer Karte, denn ein Versuch, sie zu schreiben, endete ohne Ergebnis: %1. Der Durchgang fragt nach jeder dieser Karten, um sie zu prüfen; eine Nummer kommt nur dann auf eine andere Karte, wenn ihre Karte sie nicht trägt, oder auf Ihre Antwort hin.</translation>
    </message>
    <message>
        <source>Check cards</source>
        <translation>Karten prüfen</translation>
    </message>
    <message>
        <source>lay card %1 to check %2</source>
        <translation>Karte %1 auflegen, um %2 zu prüfen</translation>
    </message>
    <message>
        <source>card %1 holds %2: done</source>
        <translation>Karte %1 trägt %2: fertig</translation>
    </message>
    <message>
        <source>card %1 does not hold %2: written as usual</source>
        <translation>Karte %1 trägt %2 nicht: wie üblich geschrieben</translation>
    </message>
    <message>
        <source>card %1 not checked: %2 written again</source>
        <translation>Karte %1 nicht geprüft: %2 erneut geschrieben</translation>
    </message>
    <message>
        <source>card holds %1 of this batch</source>
        <translation>Karte trägt %1 dieser Charge</translation>
    </message>
    <message>
        <source>Check a card</source>
        <translation>Karte prüfen</translation>
    </message>
    <message>
        <source>Lay card %1 on the reader: an earlier attempt may have written %2 onto it. It is read to see whether it holds the number.</source>
        <translation>Legen Sie Karte %1 auf das Lesegerät: ein früherer Versuch hat vielleicht %2 darauf geschrieben. Sie wird gelesen, um zu sehen, ob sie die Nummer trägt.</translation>
    </message>
    <message>
        <source>Card not at hand: write again</source>
        <translation>Karte nicht zur Hand: erneut schreiben</translation>
    </message>
    <message>
        <source>no batch to name yet: generate numbers or start a new batch first</source>
        <translation>noch keine Charge zum Benennen: zuerst Nummern erzeugen oder eine neue Charge beginnen</translation>
    </message>
    <message>
        <source>Rename batch</source>
        <translation>Charge umbenennen</translation>
    </message>
    <message>
        <source>Name of the batch (the customer&apos;s order reference):</source>
        <translation>Name der Charge (Bestellzeichen des Kunden):</translation>
    </message>
    <message>
        <source>Import numbers</source>
        <translation>Nummern importieren</translation>
    </message>
    <message>
        <source>no new numbers, nothing imported</source>
        <translation>keine neuen Nummern, nichts importiert</translation>
    </message>
    <message>
        <source>%1 — nothing imported</source>
        <translation>%1 — nichts importiert</translation>
    </message>
    <message>
        <source>no numbers to import in %1</source>
        <translation>keine Nummern zum Importieren in %1</translation>
    </message>
    <message>
        <source>%1 numbers imported from %2</source>
        <translation>%1 Nummern aus %2 importiert</translation>
    </message>
    <message>
        <source>line %1: %2 — %3</source>
        <translation>Zeile %1: %2 — %3</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>und %1 weitere</translation>
    </message>
    <message>
        <source>%1 lines of %2 are refused, %3 numbers can be imported:
%4</source>
        <translation>%1 Zeilen von %2 werden abgewiesen, %3 Nummern können importiert werden:
%4</translation>
    </message>
    <message>
        <source>Import the good ones</source>
        <translation>Die guten importieren</translation>
    </message>
    <message>
        <source>Import nothing</source>
        <translation>Nichts importieren</translation>
    </message>
    <message>
        <source>Write them all beside the list</source>
        <translation>Alle neben die Liste schreiben</translation>
    </message>
    <message>
        <source>refused lines written to %1</source>
        <translation>abgewiesene Zeilen nach %1 geschrieben</translation>
    </message>
    <message>
        <source>cannot write %1</source>
        <translation>%1 kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>Batch complete: %1 of %2 done</source>
        <translation>Charge fertig: %1 von %2 erledigt</translation>
    </message>
    <message>
        <source>Batch not complete: %1 of %2 done, %3 left (%4)</source>
        <translation>Charge nicht fertig: %1 von %2 erledigt, %3 übrig (%4)</translation>
    </message>
    <message>
        <source>batch complete: %1 done, %2 errors, %3 skipped, %4 unsure; %5 min, %6 cards/h</source>
        <translation>Charge fertig: %1 erledigt, %2 Fehler, %3 übersprungen, %4 unsicher; %5 min, %6 Karten/h</translation>
    </message>
    <message>
        <source>%1 with an error</source>
        <translation>%1 mit Fehler</translation>
    </message>
    <message>
        <source>%1 skipped</source>
        <translation>%1 übersprungen</translation>
    </message>
    <message>
        <source>%1 unsure</source>
        <translation>%1 unsicher</translation>
    </message>
    <message>
        <source>%1 refused</source>
        <translation>%1 abgewiesen</translation>
    </message>
    <message>
        <source>%1 invalid</source>
        <translation>%1 ungültig</translation>
    </message>
    <message>
        <source>%1 taken by another desk</source>
        <translation>%1 von einem anderen Platz belegt</translation>
    </message>
    <message>
        <source>%1 overwritten</source>
        <translation>%1 überschrieben</translation>
    </message>
    <message>
        <source>%1 not written yet</source>
        <translation>%1 noch nicht geschrieben</translation>
    </message>
    <message>
        <source>no batch to report on</source>
        <translation>keine Charge für einen Bericht</translation>
    </message>
    <message>
        <source>delivery report of batch %1 written to %2: %3 cards on %4 pages</source>
        <translation>Lieferbericht der Charge %1 nach %2 geschrieben: %3 Karten auf %4 Seiten</translation>
    </message>
    <message>
        <source>delivery list of batch %1 written to %2: %3 cards</source>
        <translation>Lieferliste der Charge %1 nach %2 geschrieben: %3 Karten</translation>
    </message>
    <message>
        <source>delivery report of batch %1 printed: %2 cards on %3 pages</source>
        <translation>Lieferbericht der Charge %1 gedruckt: %2 Karten auf %3 Seiten</translation>
    </message>
</context>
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
    <message>
        <source>serial %1</source>
        <translation>Seriennummer %1</translation>
    </message>
    <message>
        <source>locked</source>
        <translation>gesperrt</translation>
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
    <message>
        <source>Stop is below Start, nothing generated</source>
        <translation>Stopp liegt unter Start, nichts erzeugt</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>A pass is running (%1 of %2 done). Stop it and quit?</source>
        <translation>Ein Schreibdurchgang läuft (%1 von %2 fertig). Abbrechen und beenden?</translation>
    </message>
    <message>
        <source>Batch complete</source>
        <translation>Charge fertig</translation>
    </message>
    <message>
        <source>%1. Make the delivery report now?</source>
        <translation>%1. Lieferbericht jetzt erstellen?</translation>
    </message>
    <message>
        <source>Report...</source>
        <translation>Bericht...</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Später</translation>
    </message>
</context>
<context>
    <name>NextStepPrompt</name>
    <message>
        <source>card is locked (write-protected)</source>
        <translation>Karte ist gesperrt (schreibgeschützt)</translation>
    </message>
    <message>
        <source>Not connected</source>
        <translation>Nicht verbunden</translation>
    </message>
    <message>
        <source>Reader not answering</source>
        <translation>Lesegerät antwortet nicht</translation>
    </message>
    <message>
        <source>Lay the next card</source>
        <translation>Nächste Karte auflegen</translation>
    </message>
    <message>
        <source>Take the card away</source>
        <translation>Karte abnehmen</translation>
    </message>
    <message>
        <source>Card refused — change card</source>
        <translation>Karte abgelehnt — Karte wechseln</translation>
    </message>
    <message>
        <source>Waiting for the reader on %1</source>
        <translation>Warte auf das Lesegerät an %1</translation>
    </message>
    <message>
        <source>Writing %1 ...</source>
        <translation>Schreibe %1 ...</translation>
    </message>
    <message>
        <source>Reader online</source>
        <translation>Lesegerät bereit</translation>
    </message>
    <message>
        <source>Reader online: %1</source>
        <translation>Lesegerät bereit: %1</translation>
    </message>
    <message>
        <source>Lay card %1 to check %2</source>
        <translation>Karte %1 auflegen, um %2 zu prüfen</translation>
    </message>
    <message>
        <source>Journal unreachable — pass stopped</source>
        <translation>Journal nicht erreichbar — Durchgang angehalten</translation>
    </message>
    <message>
        <source>Journal error — pass stopped</source>
        <translation>Journalfehler — Durchgang angehalten</translation>
    </message>
    <message>
        <source>Reader lost — pass stopped</source>
        <translation>Leser verloren — Durchgang angehalten</translation>
    </message>
</context>
<context>
    <name>NumberList</name>
    <message>
        <source>empty value</source>
        <translation>leerer Wert</translation>
    </message>
    <message>
        <source>not a number: a card number has digits only, an EM4100 ID 10 hexadecimal digits</source>
        <translation>keine Nummer: eine Kartennummer hat nur Ziffern, eine EM4100-ID 10 Hexadezimalziffern</translation>
    </message>
    <message>
        <source>too long: a card number has at most 12 digits, an EM4100 ID at most 10 hexadecimal digits</source>
        <translation>zu lang: eine Kartennummer hat höchstens 12 Ziffern, eine EM4100-ID höchstens 10 Hexadezimalziffern</translation>
    </message>
    <message>
        <source>too big: the largest EM4100 ID is E8D4A50FFF (card number 999999999999)</source>
        <translation>zu groß: die größte EM4100-ID ist E8D4A50FFF (Kartennummer 999999999999)</translation>
    </message>
    <message>
        <source>the same number as line %1</source>
        <translation>dieselbe Nummer wie Zeile %1</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>%1 lässt sich nicht lesen: %2</translation>
    </message>
    <message>
        <source>cannot open %1: %2</source>
        <translation>%1 lässt sich nicht öffnen: %2</translation>
    </message>
    <message>
        <source>decimal or hexadecimal? The column holds EM4100 IDs in hexadecimal too: head it em or hex, or read the list as hexadecimal</source>
        <translation>dezimal oder hexadezimal? Die Spalte enthält auch EM4100-IDs in Hexadezimal: Spalte mit em oder hex überschreiben oder die Liste als hexadezimal lesen</translation>
    </message>
</context>
<context>
    <name>PassProgress</name>
    <message>
        <source>%1 of %2 done</source>
        <translation>%1 von %2 fertig</translation>
    </message>
    <message>
        <source>1 error</source>
        <translation>1 Fehler</translation>
    </message>
    <message>
        <source>%1 errors</source>
        <translation>%1 Fehler</translation>
    </message>
    <message>
        <source>%1 skipped</source>
        <translation>%1 übersprungen</translation>
    </message>
    <message>
        <source>%1 cards/min</source>
        <translation>%1 Karten/min</translation>
    </message>
    <message>
        <source>less than a minute left</source>
        <translation>noch weniger als eine Minute</translation>
    </message>
    <message>
        <source>about %1 min left</source>
        <translation>noch etwa %1 min</translation>
    </message>
    <message>
        <source>about %1 h %2 min left</source>
        <translation>noch etwa %1 h %2 min</translation>
    </message>
    <message>
        <source>%1 by %2</source>
        <translation>%1 von %2</translation>
    </message>
</context>
<context>
    <name>PortReason</name>
    <message>
        <source>no such device</source>
        <translation>Gerät nicht vorhanden</translation>
    </message>
    <message>
        <source>permission denied — the user needs the group dialout</source>
        <translation>Zugriff verweigert — der Benutzer braucht die Gruppe dialout</translation>
    </message>
    <message>
        <source>in use by another program</source>
        <translation>von einem anderen Programm belegt</translation>
    </message>
    <message>
        <source>not a serial port</source>
        <translation>keine serielle Schnittstelle</translation>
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
    <name>ReaderLineText</name>
    <message>
        <source>(no answer)</source>
        <translation>(keine Antwort)</translation>
    </message>
    <message>
        <source>(port failure)</source>
        <translation>(Schnittstellenfehler)</translation>
    </message>
</context>
<context>
    <name>ReaderLineWindow</name>
    <message>
        <source>Reader line</source>
        <translation>Leserleitung</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Fortsetzen</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Anhalten</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Save...</source>
        <translation>Speichern...</translation>
    </message>
    <message>
        <source>Save the reader line</source>
        <translation>Leserleitung speichern</translation>
    </message>
    <message>
        <source>Text files (*.txt);;All files (*)</source>
        <translation>Textdateien (*.txt);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Could not save %1: %2</source>
        <translation>%1 konnte nicht gespeichert werden: %2</translation>
    </message>
</context>
<context>
    <name>SQCfg</name>
    <message>
        <source>it cannot be opened: %1</source>
        <translation>sie lässt sich nicht öffnen: %1</translation>
    </message>
    <message>
        <source>a read failed: %1</source>
        <translation>ein Lesevorgang schlug fehl: %1</translation>
    </message>
    <message>
        <source>%1 bytes of it are no settings</source>
        <translation>%1 Bytes darin sind keine Einstellungen</translation>
    </message>
    <message>
        <source>settings file %1 could not be read completely (%2); kept as %3</source>
        <translation>Einstellungsdatei %1 ließ sich nicht vollständig lesen (%2); aufbewahrt als %3</translation>
    </message>
    <message>
        <source>settings file %1 could not be read completely (%2) and cannot be kept (%3); it is not written over</source>
        <translation>Einstellungsdatei %1 ließ sich nicht vollständig lesen (%2) und nicht aufbewahren (%3); sie wird nicht überschrieben</translation>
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
    <message>
        <source>no reader answers on %1 — check the port and the reader&apos;s power</source>
        <translation>kein Lesegerät antwortet an %1 — Schnittstelle und Stromversorgung des Lesegeräts prüfen</translation>
    </message>
</context>
<context>
    <name>ViewMenu</name>
    <message>
        <source>View</source>
        <translation>Ansicht</translation>
    </message>
    <message>
        <source>Reader line</source>
        <translation>Leserleitung</translation>
    </message>
    <message>
        <source>Station view</source>
        <translation>Stationsansicht</translation>
    </message>
</context>
</TS>
