<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR" sourcelanguage="en">
<context>
    <name>Journal</name>
    <message>
        <source>the database driver for %1 is missing</source>
        <translation>le pilote de base de données pour %1 est absent</translation>
    </message>
    <message>
        <source>cannot open %1: %2</source>
        <translation>impossible d&apos;ouvrir %1 : %2</translation>
    </message>
    <message>
        <source>no journal location</source>
        <translation>aucun emplacement de journal</translation>
    </message>
    <message>
        <source>cannot create the folder %1</source>
        <translation>impossible de créer le dossier %1</translation>
    </message>
    <message>
        <source>the journal file %1 is gone</source>
        <translation>le fichier journal %1 a disparu</translation>
    </message>
    <message>
        <source>cannot prepare %1: %2</source>
        <translation>impossible de préparer %1 : %2</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>impossible de lire %1 : %2</translation>
    </message>
    <message>
        <source>the journal %1 has version %2, newer than this program knows (%3); it is open for reading only</source>
        <translation>le journal %1 est en version %2, plus récente que celle que connaît ce programme (%3) ; il est ouvert en lecture seule</translation>
    </message>
    <message>
        <source>%1 was changed by a newer program while opening; open it again</source>
        <translation>%1 a été modifié par un programme plus récent pendant l&apos;ouverture ; ouvrez-le à nouveau</translation>
    </message>
    <message>
        <source>cannot bring %1 to version %2: %3</source>
        <translation>impossible de mettre %1 à la version %2 : %3</translation>
    </message>
    <message>
        <source>the journal is not open</source>
        <translation>le journal n&apos;est pas ouvert</translation>
    </message>
    <message>
        <source>unknown database error</source>
        <translation>erreur de base de données inconnue</translation>
    </message>
    <message>
        <source>the claim on item %1 was lost</source>
        <translation>la réservation de l&apos;élément %1 est perdue</translation>
    </message>
    <message>
        <source>the claim on item %1 was lost: taken by %2</source>
        <translation>la réservation de l&apos;élément %1 est perdue : prise par %2</translation>
    </message>
    <message>
        <source>item %1 is not in the journal</source>
        <translation>l&apos;élément %1 n&apos;est pas dans le journal</translation>
    </message>
    <message>
        <source>item %1 is %2 in the journal, not %3</source>
        <translation>l&apos;élément %1 est %2 dans le journal, et non %3</translation>
    </message>
    <message>
        <source>%1 is not an outcome of a card</source>
        <translation>%1 n&apos;est pas un résultat de carte</translation>
    </message>
    <message>
        <source>journal error: %1</source>
        <translation>erreur de journal : %1</translation>
    </message>
    <message>
        <source>journal unreachable: %1</source>
        <translation>journal injoignable : %1</translation>
    </message>
    <message>
        <source>journal is read-only: %1</source>
        <translation>journal en lecture seule : %1</translation>
    </message>
    <message>
        <source>the journal file %1 is not writable</source>
        <translation>le fichier journal %1 n&apos;est pas accessible en écriture</translation>
    </message>
</context>
<context>
    <name>JournalBatches</name>
    <message>
        <source>%1 of %2 numbers were stored</source>
        <translation>%1 numéros sur %2 ont été enregistrés</translation>
    </message>
    <message>
        <source>batch %1 is not in the journal</source>
        <translation>le lot %1 n&apos;est pas dans le journal</translation>
    </message>
</context>
<context>
    <name>JournalExport</name>
    <message>
        <source>cannot write the export: %1</source>
        <translation>impossible d&apos;écrire l&apos;export : %1</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>impossible d&apos;écrire %1 : %2</translation>
    </message>
</context>
<context>
    <name>JournalLocation</name>
    <message>
        <source>not a file URL: %1</source>
        <translation>pas une URL de fichier : %1</translation>
    </message>
    <message>
        <source>unknown kind of journal location: %1</source>
        <translation>type d&apos;emplacement de journal inconnu : %1</translation>
    </message>
    <message>
        <source>the URL names no database: %1</source>
        <translation>l&apos;URL ne nomme aucune base de données : %1</translation>
    </message>
    <message>
        <source>a password does not belong in the journal location; use PGPASSWORD or ~/.pgpass</source>
        <translation>un mot de passe n&apos;a pas sa place dans l&apos;emplacement du journal ; utilisez PGPASSWORD ou ~/.pgpass</translation>
    </message>
    <message>
        <source>bad server address in %1</source>
        <translation>adresse de serveur invalide dans %1</translation>
    </message>
    <message>
        <source>bad URL: %1</source>
        <translation>URL invalide : %1</translation>
    </message>
    <message>
        <source>bad value for %1 in %2</source>
        <translation>valeur invalide pour %1 dans %2</translation>
    </message>
    <message>
        <source>unknown option %1 in %2</source>
        <translation>option inconnue %1 dans %2</translation>
    </message>
    <message>
        <source>bad port in %1</source>
        <translation>port invalide dans %1</translation>
    </message>
    <message>
        <source>the journal location holds a NUL character</source>
        <translation>l&apos;emplacement du journal contient un caractère NUL</translation>
    </message>
</context>
<context>
    <name>JournalRecorder</name>
    <message>
        <source>the card list item %1 is not in the journal</source>
        <translation>l&apos;élément %1 de la liste de cartes n&apos;est pas dans le journal</translation>
    </message>
</context>
<context>
    <name>LvW</name>
    <message>
        <source>Card</source>
        <translation>Carte</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>État</translation>
    </message>
    <message>
        <source>serial %1</source>
        <translation>numéro de série %1</translation>
    </message>
    <message>
        <source>locked</source>
        <translation>verrouillée</translation>
    </message>
</context>
<context>
    <name>Main</name>
    <message>
        <source>Serial Interface (RS232)</source>
        <translation>Interface série (RS232)</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Départ</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Arrêt</translation>
    </message>
    <message>
        <source>Lock Cards</source>
        <translation>Verrouiller les cartes</translation>
    </message>
    <message>
        <source>Anti-Repeat</source>
        <translation>Anti-répétition</translation>
    </message>
    <message>
        <source>Step</source>
        <translation>Pas</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Connecter</translation>
    </message>
    <message>
        <source>further write operations could not be possible</source>
        <translation>les cartes risquent de ne plus pouvoir être réécrites</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>delete selection</source>
        <translation>supprimer la sélection</translation>
    </message>
    <message>
        <source>Generate</source>
        <translation>Générer</translation>
    </message>
    <message>
        <source>generate (add to list)</source>
        <translation>générer (ajouter à la liste)</translation>
    </message>
    <message>
        <source>start writing</source>
        <translation>démarrer l&apos;écriture</translation>
    </message>
    <message>
        <source>Skip / Next</source>
        <translation>Passer / Suivante</translation>
    </message>
    <message>
        <source>skip current / go to the next one</source>
        <translation>passer la carte en cours / aller à la suivante</translation>
    </message>
    <message>
        <source>too many card numbers (%1), at most %2 at a time</source>
        <translation>trop de numéros de carte (%1), au plus %2 à la fois</translation>
    </message>
    <message>
        <source>Add %1 card numbers to the list?</source>
        <translation>Ajouter %1 numéros de carte à la liste&#xa0;?</translation>
    </message>
    <message>
        <source>format needs a Z block</source>
        <translation>le format doit contenir un bloc Z</translation>
    </message>
    <message>
        <source>disconnect</source>
        <translation>déconnecter</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Avertissement</translation>
    </message>
    <message>
        <source>Are you sure you want to lock the cards forever?</source>
        <translation>Voulez-vous vraiment verrouiller définitivement les cartes&#xa0;?</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Oui</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Non</translation>
    </message>
    <message>
        <source>stop writing</source>
        <translation>arrêter l&apos;écriture</translation>
    </message>
    <message>
        <source>port error</source>
        <translation>erreur de port</translation>
    </message>
    <message>
        <source>port open error</source>
        <translation>impossible d&apos;ouvrir le port</translation>
    </message>
    <message>
        <source>port speed error</source>
        <translation>impossible de régler la vitesse du port</translation>
    </message>
    <message>
        <source>waiting for device...</source>
        <translation>attente du lecteur...</translation>
    </message>
    <message>
        <source>skipped</source>
        <translation>ignorée</translation>
    </message>
    <message>
        <source>done</source>
        <translation>terminée</translation>
    </message>
    <message>
        <source>error</source>
        <translation>erreur</translation>
    </message>
    <message>
        <source>waiting for card...</source>
        <translation>attente d&apos;une carte...</translation>
    </message>
    <message>
        <source>please change card...</source>
        <translation>veuillez changer de carte...</translation>
    </message>
    <message>
        <source>waiting for card...**</source>
        <translation>attente d&apos;une carte...**</translation>
    </message>
    <message>
        <source>invalid number</source>
        <translation>numéro invalide</translation>
    </message>
    <message>
        <source>Stop is below Start, nothing generated</source>
        <translation>Arrêt inférieur à Départ, aucun numéro généré</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>connect</source>
        <translation>connecter</translation>
    </message>
</context>
<context>
    <name>SQCmb</name>
    <message>
        <source>Delete current</source>
        <translation>Supprimer l&apos;entrée actuelle</translation>
    </message>
    <message>
        <source>Delete all</source>
        <translation>Tout supprimer</translation>
    </message>
</context>
<context>
    <name>SQCmbLog</name>
    <message>
        <source>Clear</source>
        <translation>Effacer</translation>
    </message>
</context>
<context>
    <name>SQMain</name>
    <message>
        <source>Exit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>log (click to open)</source>
        <translation>journal (cliquer pour ouvrir)</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Fichier</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Langue</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Aide</translation>
    </message>
</context>
<context>
    <name>Thr</name>
    <message>
        <source>no reader answers on %1</source>
        <translation>aucun lecteur ne répond sur %1</translation>
    </message>
    <message>
        <source>the device on %1 sends without pause: not a reader?</source>
        <translation>l&apos;appareil sur %1 envoie sans pause&#xa0;: pas un lecteur&#xa0;?</translation>
    </message>
    <message>
        <source>card read failed: no answer from the reader</source>
        <translation>échec de la lecture de carte&#xa0;: pas de réponse du lecteur</translation>
    </message>
    <message>
        <source>card read failed: the reader&apos;s answer was not understood</source>
        <translation>échec de la lecture de carte&#xa0;: réponse du lecteur incompréhensible</translation>
    </message>
</context>
</TS>
