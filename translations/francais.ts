<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR" sourcelanguage="en">
<context>
    <name>BatchDialog</name>
    <message>
        <source>Open batch</source>
        <translation>Ouvrir un lot</translation>
    </message>
    <message>
        <source>Filter: any text of a row</source>
        <translation>Filtre : tout texte d&apos;une ligne</translation>
    </message>
</context>
<context>
    <name>BatchListing</name>
    <message>
        <source>ID</source>
        <translation>N°</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Created</source>
        <translation>Créé</translation>
    </message>
    <message>
        <source>Desks</source>
        <translation>Postes</translation>
    </message>
    <message>
        <source>Holds</source>
        <translation>Contenu</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Chiffre de version</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Terminées</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>Nombre total</translation>
    </message>
    <message>
        <source>Last activity</source>
        <translation>Dernière activité</translation>
    </message>
    <message>
        <source>imported from %1</source>
        <translation>importé de %1</translation>
    </message>
    <message>
        <source> by %1</source>
        <translation> par pas de %1</translation>
    </message>
</context>
<context>
    <name>BatchMenu</name>
    <message>
        <source>Batch</source>
        <translation>Lot</translation>
    </message>
    <message>
        <source>New batch</source>
        <translation>Nouveau lot</translation>
    </message>
    <message>
        <source>Open batch...</source>
        <translation>Ouvrir un lot...</translation>
    </message>
    <message>
        <source>Export journal...</source>
        <translation>Exporter le journal...</translation>
    </message>
    <message>
        <source>Export journal</source>
        <translation>Exporter le journal</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>Fichiers CSV (*.csv)</translation>
    </message>
    <message>
        <source>Rename batch...</source>
        <translation>Renommer le lot...</translation>
    </message>
    <message>
        <source>Import numbers...</source>
        <translation>Importer des numéros...</translation>
    </message>
    <message>
        <source>Report...</source>
        <translation>Rapport...</translation>
    </message>
    <message>
        <source>Delivery report</source>
        <translation>Rapport de livraison</translation>
    </message>
    <message>
        <source>The delivery report of batch %1: which number went onto which card.</source>
        <translation>Le rapport de livraison du lot %1 : quel numéro est sur quelle carte.</translation>
    </message>
    <message>
        <source>Save PDF...</source>
        <translation>Enregistrer le PDF...</translation>
    </message>
    <message>
        <source>Save CSV...</source>
        <translation>Enregistrer le CSV...</translation>
    </message>
    <message>
        <source>Print...</source>
        <translation>Imprimer...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>PDF files (*.pdf)</source>
        <translation>Fichiers PDF (*.pdf)</translation>
    </message>
</context>
<context>
    <name>CardLookup</name>
    <message>
        <source>not in the journal</source>
        <translation>absent du journal</translation>
    </message>
    <message>
        <source>the journal has this number on %1 cards: %2 — check them</source>
        <translation>le journal a ce numéro sur %1 cartes : %2 — vérifiez-les</translation>
    </message>
    <message>
        <source>%1 — batch %2, done %3 by %4</source>
        <translation>%1 — lot %2, fait %3 par %4</translation>
    </message>
    <message>
        <source>%1 — batch %2, done %3 by %4 on card %5</source>
        <translation>%1 — lot %2, fait %3 par %4 sur la carte %5</translation>
    </message>
    <message>
        <source>the journal has this number on card %1, this card is %2 — check it</source>
        <translation>le journal a ce numéro sur la carte %1, cette carte est la %2 — vérifiez-la</translation>
    </message>
    <message>
        <source>%1 — batch %2, done %3 by %4 on this card</source>
        <translation>%1 — lot %2, fait %3 par %4 sur cette carte</translation>
    </message>
</context>
<context>
    <name>DeliveryReport</name>
    <message>
        <source>yes</source>
        <translation>oui</translation>
    </message>
    <message>
        <source>no</source>
        <translation>non</translation>
    </message>
    <message>
        <source>number</source>
        <translation>numéro</translation>
    </message>
    <message>
        <source>EM4100 ID</source>
        <translation>ID EM4100</translation>
    </message>
    <message>
        <source>card serial</source>
        <translation>numéro de série de la carte</translation>
    </message>
    <message>
        <source>card kind</source>
        <translation>type de carte</translation>
    </message>
    <message>
        <source>locked</source>
        <translation>verrouillée</translation>
    </message>
    <message>
        <source>time</source>
        <translation>heure</translation>
    </message>
    <message>
        <source>desk</source>
        <translation>poste</translation>
    </message>
    <message>
        <source>Delivery report: batch %1</source>
        <translation>Rapport de livraison : lot %1</translation>
    </message>
    <message>
        <source>Delivery report: batch %1, %2</source>
        <translation>Rapport de livraison : lot %1, %2</translation>
    </message>
    <message>
        <source>Cards: none</source>
        <translation>Cartes : aucune</translation>
    </message>
    <message>
        <source>Cards: %1</source>
        <translation>Cartes : %1</translation>
    </message>
    <message>
        <source>Cards: %1 to %2</source>
        <translation>Cartes : du %1 au %2</translation>
    </message>
    <message>
        <source>Order reference: %1</source>
        <translation>Référence de commande : %1</translation>
    </message>
    <message>
        <source>none</source>
        <translation>aucune</translation>
    </message>
    <message>
        <source>Desks: %1</source>
        <translation>Postes : %1</translation>
    </message>
    <message>
        <source>Program version %1</source>
        <translation>Version du programme %1</translation>
    </message>
    <message>
        <source>page %1 of %2</source>
        <translation>page %1 sur %2</translation>
    </message>
    <message>
        <source>Numbers in the batch</source>
        <translation>Numéros du lot</translation>
    </message>
    <message>
        <source>Done (delivered)</source>
        <translation>Terminées (livrées)</translation>
    </message>
    <message>
        <source>Written over later</source>
        <translation>Réécrites plus tard</translation>
    </message>
    <message>
        <source>Unsure</source>
        <translation>Incertaines</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>Skipped</source>
        <translation>Ignorées</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Ouvertes</translation>
    </message>
    <message>
        <source>Refused</source>
        <translation>Refusées</translation>
    </message>
    <message>
        <source>Invalid</source>
        <translation>Invalides</translation>
    </message>
    <message>
        <source>Being written</source>
        <translation>En cours d&apos;écriture</translation>
    </message>
    <message>
        <source>Card written over, not written again</source>
        <translation>Carte réécrite, pas écrite à nouveau</translation>
    </message>
    <message>
        <source>Done elsewhere</source>
        <translation>Terminées ailleurs</translation>
    </message>
    <message>
        <source>First card</source>
        <translation>Première carte</translation>
    </message>
    <message>
        <source>Last card</source>
        <translation>Dernière carte</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Durée</translation>
    </message>
    <message>
        <source>%1 h %2 min</source>
        <translation>%1 h %2</translation>
    </message>
    <message>
        <source>Cards per hour</source>
        <translation>Cartes par heure</translation>
    </message>
    <message>
        <source>Times</source>
        <translation>Heures</translation>
    </message>
    <message>
        <source>local time (UTC%1)</source>
        <translation>heure locale (UTC%1)</translation>
    </message>
    <message>
        <source>Summary</source>
        <translation>Résumé</translation>
    </message>
    <message>
        <source>Desk</source>
        <translation>Poste</translation>
    </message>
    <message>
        <source>Cards</source>
        <translation>Cartes</translation>
    </message>
    <message>
        <source>Delivered cards by desk</source>
        <translation>Cartes livrées par poste</translation>
    </message>
    <message>
        <source>Cards written per 10 minutes</source>
        <translation>Cartes écrites par tranche de 10 minutes</translation>
    </message>
    <message>
        <source>no cards written</source>
        <translation>aucune carte écrite</translation>
    </message>
    <message>
        <source>%1: %2 cards</source>
        <translation>%1 : %2 cartes</translation>
    </message>
    <message>
        <source>Number</source>
        <translation>Numéro</translation>
    </message>
    <message>
        <source>Serial</source>
        <translation>Numéro de série</translation>
    </message>
    <message>
        <source>Kind</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Locked</source>
        <translation>Verrouillée</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Heure</translation>
    </message>
    <message>
        <source>Delivered cards: %1</source>
        <translation>Cartes livrées : %1</translation>
    </message>
    <message>
        <source>No card of this batch was delivered.</source>
        <translation>Aucune carte de ce lot n&apos;a été livrée.</translation>
    </message>
    <message>
        <source>open</source>
        <translation>ouverte</translation>
    </message>
    <message>
        <source>being written</source>
        <translation>en cours d&apos;écriture</translation>
    </message>
    <message>
        <source>done in batch %1</source>
        <translation>terminée dans le lot %1</translation>
    </message>
    <message>
        <source>done for another item</source>
        <translation>terminée pour une autre entrée</translation>
    </message>
    <message>
        <source>error</source>
        <translation>erreur</translation>
    </message>
    <message>
        <source>skipped</source>
        <translation>ignorée</translation>
    </message>
    <message>
        <source>refused</source>
        <translation>refusée</translation>
    </message>
    <message>
        <source>invalid</source>
        <translation>invalide</translation>
    </message>
    <message>
        <source>unsure — check this card</source>
        <translation>incertaine — vérifiez cette carte</translation>
    </message>
    <message>
        <source>card written over</source>
        <translation>carte réécrite</translation>
    </message>
    <message>
        <source>State</source>
        <translation>État</translation>
    </message>
    <message>
        <source>Not delivered: %1</source>
        <translation>Non livrées : %1</translation>
    </message>
    <message>
        <source>Every number of the batch was delivered.</source>
        <translation>Chaque numéro du lot a été livré.</translation>
    </message>
    <message>
        <source>cannot write the delivery list: %1</source>
        <translation>impossible d&apos;écrire la liste de livraison : %1</translation>
    </message>
    <message>
        <source>cannot write to the standard output: %1</source>
        <translation>impossible d&apos;écrire sur la sortie standard : %1</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>impossible d&apos;écrire %1 : %2</translation>
    </message>
    <message>
        <source>Delivery report, batch %1</source>
        <translation>Rapport de livraison, lot %1</translation>
    </message>
    <message>
        <source>cannot draw the report on this device</source>
        <translation>impossible de dessiner le rapport sur cet appareil</translation>
    </message>
</context>
<context>
    <name>ImportDialog</name>
    <message>
        <source>Import numbers</source>
        <translation>Importer des numéros</translation>
    </message>
    <message>
        <source>Choose...</source>
        <translation>Choisir...</translation>
    </message>
    <message>
        <source>found by its heading or numbers</source>
        <translation>trouvée par son titre ou ses nombres</translation>
    </message>
    <message>
        <source>Every value is an EM4100 ID in hexadecimal</source>
        <translation>Chaque valeur est un ID EM4100 en hexadécimal</translation>
    </message>
    <message>
        <source>Into the current batch</source>
        <translation>Dans le lot actuel</translation>
    </message>
    <message>
        <source>Into a new batch named:</source>
        <translation>Dans un nouveau lot nommé :</translation>
    </message>
    <message>
        <source>the customer&apos;s order reference</source>
        <translation>référence de commande du client</translation>
    </message>
    <message>
        <source>List:</source>
        <translation>Liste :</translation>
    </message>
    <message>
        <source>Column:</source>
        <translation>Colonne :</translation>
    </message>
    <message>
        <source>Number lists (*.csv *.txt);;All files (*)</source>
        <translation>Listes de numéros (*.csv *.txt);;Tous les fichiers (*)</translation>
    </message>
</context>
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
    <message>
        <source>the journal file %1 was put in place after the write-ahead log %2 beside it was last written: the log holds changes of another file and would be applied to this one. Nothing was opened. If %1 was copied or restored, move %2 away; if not, keep both and find out which file is the journal</source>
        <translation>le fichier journal %1 a été mis en place après la dernière écriture du journal d&apos;écriture anticipée %2 posé à côté : ce journal contient les modifications d&apos;un autre fichier et serait appliqué à celui-ci. Rien n&apos;a été ouvert. Si %1 a été copié ou restauré, déplacez %2 ailleurs ; sinon, gardez les deux et déterminez lequel est le journal</translation>
    </message>
    <message>
        <source>the write-ahead log %2 is in use by a program that has another file open as %1 (was %1 replaced while it ran?). Nothing was opened. Close that program, then find out which file is the journal</source>
        <translation>le journal d&apos;écriture anticipée %2 est utilisé par un programme qui a ouvert un autre fichier sous le nom %1 (%1 a-t-il été remplacé pendant qu&apos;il tournait ?). Rien n&apos;a été ouvert. Fermez ce programme, puis déterminez quel fichier est le journal</translation>
    </message>
    <message>
        <source>the journal file %1 is damaged (quick_check: %2); it is open for reading only</source>
        <translation>le fichier journal %1 est endommagé (quick_check : %2) ; il est ouvert en lecture seule</translation>
    </message>
    <message>
        <source>there is no journal at %1</source>
        <translation>il n&apos;y a pas de journal à %1</translation>
    </message>
    <message>
        <source>%1 holds no journal</source>
        <translation>%1 ne contient aucun journal</translation>
    </message>
    <message>
        <source>the journal %1 is open for reading only</source>
        <translation>le journal %1 est ouvert en lecture seule</translation>
    </message>
    <message>
        <source>the claim on item %1 was lost before its card was recorded done; the card is unsure</source>
        <translation>la réservation de l&apos;élément %1 a été perdue avant que sa carte soit enregistrée comme terminée ; la carte est incertaine</translation>
    </message>
    <message>
        <source>the call was interrupted</source>
        <translation>l&apos;appel a été interrompu</translation>
    </message>
    <message>
        <source>no answer within %1 s</source>
        <translation>aucune réponse en %1 s</translation>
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
    <name>JournalDelivery</name>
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
    <message>
        <source>batch %1 is not in the journal</source>
        <translation>le lot %1 n&apos;est pas dans le journal</translation>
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
    <name>JournalSession</name>
    <message>
        <source>%1 — cards cannot be written</source>
        <translation>%1 — impossible d&apos;écrire des cartes</translation>
    </message>
    <message>
        <source>journal %1</source>
        <translation>journal %1</translation>
    </message>
    <message>
        <source>batch of %1 restored: %2 of %3 done</source>
        <translation>lot du %1 restauré : %2 sur %3 terminées</translation>
    </message>
    <message>
        <source>unsure — check this card %1 (%2)</source>
        <translation>incertaine — vérifiez cette carte : %1 (%2)</translation>
    </message>
    <message>
        <source>taken by %1</source>
        <translation>prise par %1</translation>
    </message>
    <message>
        <source>refused</source>
        <translation>refusée</translation>
    </message>
    <message>
        <source>unsure — check this card</source>
        <translation>incertaine — vérifiez cette carte</translation>
    </message>
    <message>
        <source>card %1</source>
        <translation>carte %1</translation>
    </message>
    <message>
        <source>overwritten</source>
        <translation>réécrite</translation>
    </message>
    <message>
        <source>%1 of the %2 numbers were already written to cards (first: %3, %4). Add them anyway?</source>
        <translation>%1 des %2 numéros ont déjà été écrits sur des cartes (premier : %3, %4). Les ajouter quand même&#xa0;?</translation>
    </message>
    <message>
        <source>%1 of the %2 numbers were already written to cards (first: %3, %4), %5 more stand in the list already. Add them anyway?</source>
        <translation>%1 des %2 numéros ont déjà été écrits sur des cartes (premier : %3, %4), %5 autres figurent déjà dans la liste. Les ajouter quand même&#xa0;?</translation>
    </message>
    <message>
        <source>%1 of the %2 numbers stand in the list already (first: %3). Add them anyway?</source>
        <translation>%1 des %2 numéros figurent déjà dans la liste (premier : %3). Les ajouter quand même&#xa0;?</translation>
    </message>
    <message>
        <source>Add all</source>
        <translation>Tout ajouter</translation>
    </message>
    <message>
        <source>Only new ones</source>
        <translation>Seulement les nouveaux</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>no new numbers, nothing generated</source>
        <translation>aucun nouveau numéro, rien de généré</translation>
    </message>
    <message>
        <source>%1 — nothing generated</source>
        <translation>%1 — rien de généré</translation>
    </message>
    <message>
        <source>no journal</source>
        <translation>pas de journal</translation>
    </message>
    <message>
        <source>%1 of the %2 numbers in the list are already done. Leave them out?</source>
        <translation>%1 des %2 numéros de la liste sont déjà terminés. Les laisser de côté&#xa0;?</translation>
    </message>
    <message>
        <source>Leave out</source>
        <translation>Laisser de côté</translation>
    </message>
    <message>
        <source>Write again</source>
        <translation>Réécrire</translation>
    </message>
    <message>
        <source>%1 — pass stopped</source>
        <translation>%1 — passage arrêté</translation>
    </message>
    <message>
        <source>Journal</source>
        <translation>Journal</translation>
    </message>
    <message>
        <source>done by %1</source>
        <translation>terminée par %1</translation>
    </message>
    <message>
        <source>card %1 held %2 (written %3)</source>
        <translation>la carte %1 portait %2 (écrit le %3)</translation>
    </message>
    <message>
        <source>New batch</source>
        <translation>Nouveau lot</translation>
    </message>
    <message>
        <source>The current batch is not finished: %1 of %2 numbers are done. Start a new batch?</source>
        <translation>Le lot en cours n&apos;est pas terminé : %1 numéros sur %2 sont terminés. Commencer un nouveau lot&#xa0;?</translation>
    </message>
    <message>
        <source>new batch</source>
        <translation>nouveau lot</translation>
    </message>
    <message>
        <source>batch of %1 opened: %2 of %3 done</source>
        <translation>lot du %1 ouvert : %2 sur %3 terminées</translation>
    </message>
    <message>
        <source>journal exported to %1: %2 rows</source>
        <translation>journal exporté vers %1 : %2 lignes</translation>
    </message>
    <message>
        <source>done in batch %1</source>
        <translation>terminée dans le lot %1</translation>
    </message>
    <message>
        <source>%1 of the %2 numbers are done, being written or unsure in the journal (first: %3)%4. Add them anyway?</source>
        <translation>%1 des %2 numéros sont terminés, en cours d&apos;écriture ou incertains dans le journal (premier : %3)%4. Les ajouter quand même ?</translation>
    </message>
    <message>
        <source>, %1 more stand in the list already</source>
        <translation>, %1 autres figurent déjà dans la liste</translation>
    </message>
    <message>
        <source>%1 on card %2</source>
        <translation>%1 sur la carte %2</translation>
    </message>
    <message>
        <source>%1 more</source>
        <translation>%1 de plus</translation>
    </message>
    <message>
        <source>These numbers may already be on a card, as an attempt to write them ended without an outcome: %1. The pass asks for each of those cards to check it; a number goes onto another card only when its card does not hold it, or on your answer.</source>
        <translation>Ces numéros sont peut-être déjà sur une carte, car une tentative de les écrire s&apos;est terminée sans résultat : %1. Le passage demande chacune de ces cartes pour la vérifier ; un numéro ne va sur une autre carte que si sa carte ne le porte pas, ou sur votre réponse.</translation>
    </message>
    <message>
        <source>Check cards</source>
        <translation>Vérifier les cartes</translation>
    </message>
    <message>
        <source>lay card %1 to check %2</source>
        <translation>poser la carte %1 pour vérifier %2</translation>
    </message>
    <message>
        <source>card %1 holds %2: done</source>
        <translation>la carte %1 porte %2 : terminée</translation>
    </message>
    <message>
        <source>card %1 does not hold %2: written as usual</source>
        <translation>la carte %1 ne porte pas %2 : écrite comme d&apos;habitude</translation>
    </message>
    <message>
        <source>card %1 not checked: %2 written again</source>
        <translation>carte %1 non vérifiée : %2 réécrit</translation>
    </message>
    <message>
        <source>card holds %1 of this batch</source>
        <translation>la carte porte %1 de ce lot</translation>
    </message>
    <message>
        <source>Check a card</source>
        <translation>Vérifier une carte</translation>
    </message>
    <message>
        <source>Lay card %1 on the reader: an earlier attempt may have written %2 onto it. It is read to see whether it holds the number.</source>
        <translation>Posez la carte %1 sur le lecteur : une tentative précédente y a peut-être écrit %2. Elle est lue pour voir si elle porte le numéro.</translation>
    </message>
    <message>
        <source>Card not at hand: write again</source>
        <translation>Carte pas sous la main : réécrire</translation>
    </message>
    <message>
        <source>no batch to name yet: generate numbers or start a new batch first</source>
        <translation>aucun lot à nommer : générez d&apos;abord des numéros ou commencez un nouveau lot</translation>
    </message>
    <message>
        <source>Rename batch</source>
        <translation>Renommer le lot</translation>
    </message>
    <message>
        <source>Name of the batch (the customer&apos;s order reference):</source>
        <translation>Nom du lot (référence de commande du client) :</translation>
    </message>
    <message>
        <source>Import numbers</source>
        <translation>Importer des numéros</translation>
    </message>
    <message>
        <source>no new numbers, nothing imported</source>
        <translation>aucun nouveau numéro, rien d&apos;importé</translation>
    </message>
    <message>
        <source>%1 — nothing imported</source>
        <translation>%1 — rien d&apos;importé</translation>
    </message>
    <message>
        <source>no numbers to import in %1</source>
        <translation>aucun numéro à importer dans %1</translation>
    </message>
    <message>
        <source>%1 numbers imported from %2</source>
        <translation>%1 numéros importés de %2</translation>
    </message>
    <message>
        <source>line %1: %2 — %3</source>
        <translation>ligne %1 : %2 — %3</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>et %1 de plus</translation>
    </message>
    <message>
        <source>%1 lines of %2 are refused, %3 numbers can be imported:
%4</source>
        <translation>%1 lignes de %2 sont refusées, %3 numéros peuvent être importés :
%4</translation>
    </message>
    <message>
        <source>Import the good ones</source>
        <translation>Importer les bonnes</translation>
    </message>
    <message>
        <source>Import nothing</source>
        <translation>Ne rien importer</translation>
    </message>
    <message>
        <source>Write them all beside the list</source>
        <translation>Les écrire toutes à côté de la liste</translation>
    </message>
    <message>
        <source>refused lines written to %1</source>
        <translation>lignes refusées écrites dans %1</translation>
    </message>
    <message>
        <source>cannot write %1</source>
        <translation>impossible d&apos;écrire %1</translation>
    </message>
    <message>
        <source>Batch complete: %1 of %2 done</source>
        <translation>Lot terminé : %1 sur %2 faits</translation>
    </message>
    <message>
        <source>Batch not complete: %1 of %2 done, %3 left (%4)</source>
        <translation>Lot incomplet : %1 sur %2 faits, %3 restants (%4)</translation>
    </message>
    <message>
        <source>batch complete: %1 done, %2 errors, %3 skipped, %4 unsure; %5 min, %6 cards/h</source>
        <translation>lot terminé : %1 faits, %2 erreurs, %3 sautés, %4 incertains ; %5 min, %6 cartes/h</translation>
    </message>
    <message>
        <source>%1 with an error</source>
        <translation>%1 en erreur</translation>
    </message>
    <message>
        <source>%1 skipped</source>
        <translation>%1 ignorées</translation>
    </message>
    <message>
        <source>%1 unsure</source>
        <translation>%1 incertains</translation>
    </message>
    <message>
        <source>%1 refused</source>
        <translation>%1 refusés</translation>
    </message>
    <message>
        <source>%1 invalid</source>
        <translation>%1 invalides</translation>
    </message>
    <message>
        <source>%1 taken by another desk</source>
        <translation>%1 pris par un autre poste</translation>
    </message>
    <message>
        <source>%1 overwritten</source>
        <translation>%1 écrasés</translation>
    </message>
    <message>
        <source>%1 not written yet</source>
        <translation>%1 pas encore écrits</translation>
    </message>
    <message>
        <source>no batch to report on</source>
        <translation>aucun lot pour un rapport</translation>
    </message>
    <message>
        <source>delivery report of batch %1 written to %2: %3 cards on %4 pages</source>
        <translation>rapport de livraison du lot %1 écrit dans %2 : %3 cartes sur %4 pages</translation>
    </message>
    <message>
        <source>delivery list of batch %1 written to %2: %3 cards</source>
        <translation>liste de livraison du lot %1 écrite dans %2 : %3 cartes</translation>
    </message>
    <message>
        <source>delivery report of batch %1 printed: %2 cards on %3 pages</source>
        <translation>rapport de livraison du lot %1 imprimé : %2 cartes sur %3 pages</translation>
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
    <message>
        <source>Quit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>A pass is running (%1 of %2 done). Stop it and quit?</source>
        <translation>Un passage d&apos;écriture est en cours (%1 sur %2 terminées). L&apos;arrêter et quitter&#xa0;?</translation>
    </message>
    <message>
        <source>Batch complete</source>
        <translation>Lot terminé</translation>
    </message>
    <message>
        <source>%1. Make the delivery report now?</source>
        <translation>%1. Établir le rapport de livraison maintenant ?</translation>
    </message>
    <message>
        <source>Report...</source>
        <translation>Rapport...</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Plus tard</translation>
    </message>
</context>
<context>
    <name>NextStepPrompt</name>
    <message>
        <source>card is locked (write-protected)</source>
        <translation>carte verrouillée (protégée en écriture)</translation>
    </message>
    <message>
        <source>Not connected</source>
        <translation>Non connecté</translation>
    </message>
    <message>
        <source>Reader not answering</source>
        <translation>Le lecteur ne répond pas</translation>
    </message>
    <message>
        <source>Lay the next card</source>
        <translation>Poser la carte suivante</translation>
    </message>
    <message>
        <source>Take the card away</source>
        <translation>Retirer la carte</translation>
    </message>
    <message>
        <source>Card refused — change card</source>
        <translation>Carte refusée — changer de carte</translation>
    </message>
    <message>
        <source>Waiting for the reader on %1</source>
        <translation>Attente du lecteur sur %1</translation>
    </message>
    <message>
        <source>Writing %1 ...</source>
        <translation>Écriture de %1 ...</translation>
    </message>
    <message>
        <source>Reader online</source>
        <translation>Lecteur prêt</translation>
    </message>
    <message>
        <source>Reader online: %1</source>
        <translation>Lecteur prêt&#xa0;: %1</translation>
    </message>
    <message>
        <source>Lay card %1 to check %2</source>
        <translation>Poser la carte %1 pour vérifier %2</translation>
    </message>
    <message>
        <source>Journal unreachable — pass stopped</source>
        <translation>Journal injoignable — passe arrêtée</translation>
    </message>
    <message>
        <source>Journal error — pass stopped</source>
        <translation>Erreur du journal — passe arrêtée</translation>
    </message>
    <message>
        <source>Reader lost — pass stopped</source>
        <translation>Lecteur perdu — passe arrêtée</translation>
    </message>
</context>
<context>
    <name>NumberList</name>
    <message>
        <source>empty value</source>
        <translation>valeur vide</translation>
    </message>
    <message>
        <source>not a number: a card number has digits only, an EM4100 ID 10 hexadecimal digits</source>
        <translation>pas un numéro : un numéro de carte n&apos;a que des chiffres, un identifiant EM4100 10 chiffres hexadécimaux</translation>
    </message>
    <message>
        <source>too long: a card number has at most 12 digits, an EM4100 ID at most 10 hexadecimal digits</source>
        <translation>trop long : un numéro de carte a au plus 12 chiffres, un identifiant EM4100 au plus 10 chiffres hexadécimaux</translation>
    </message>
    <message>
        <source>too big: the largest EM4100 ID is E8D4A50FFF (card number 999999999999)</source>
        <translation>trop grand : le plus grand identifiant EM4100 est E8D4A50FFF (numéro de carte 999999999999)</translation>
    </message>
    <message>
        <source>the same number as line %1</source>
        <translation>le même numéro qu&apos;à la ligne %1</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>impossible de lire %1 : %2</translation>
    </message>
    <message>
        <source>cannot open %1: %2</source>
        <translation>impossible d&apos;ouvrir %1 : %2</translation>
    </message>
    <message>
        <source>decimal or hexadecimal? The column holds EM4100 IDs in hexadecimal too: head it em or hex, or read the list as hexadecimal</source>
        <translation>décimal ou hexadécimal ? La colonne contient aussi des ID EM4100 en hexadécimal : intitulez-la em ou hex, ou lisez la liste en hexadécimal</translation>
    </message>
</context>
<context>
    <name>PassProgress</name>
    <message>
        <source>%1 of %2 done</source>
        <translation>%1 sur %2 terminées</translation>
    </message>
    <message>
        <source>1 error</source>
        <translation>1 erreur</translation>
    </message>
    <message>
        <source>%1 errors</source>
        <translation>%1 erreurs</translation>
    </message>
    <message>
        <source>%1 skipped</source>
        <translation>%1 ignorées</translation>
    </message>
    <message>
        <source>%1 cards/min</source>
        <translation>%1 cartes/min</translation>
    </message>
    <message>
        <source>less than a minute left</source>
        <translation>moins d&apos;une minute restante</translation>
    </message>
    <message>
        <source>about %1 min left</source>
        <translation>environ %1 min restantes</translation>
    </message>
    <message>
        <source>about %1 h %2 min left</source>
        <translation>environ %1 h %2 min restantes</translation>
    </message>
    <message>
        <source>%1 by %2</source>
        <translation>%1 par %2</translation>
    </message>
</context>
<context>
    <name>PortReason</name>
    <message>
        <source>no such device</source>
        <translation>périphérique introuvable</translation>
    </message>
    <message>
        <source>permission denied — the user needs the group dialout</source>
        <translation>permission refusée — l&apos;utilisateur doit appartenir au groupe dialout</translation>
    </message>
    <message>
        <source>in use by another program</source>
        <translation>utilisé par un autre programme</translation>
    </message>
    <message>
        <source>not a serial port</source>
        <translation>pas un port série</translation>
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
    <name>ReaderLineText</name>
    <message>
        <source>(no answer)</source>
        <translation>(pas de réponse)</translation>
    </message>
    <message>
        <source>(port failure)</source>
        <translation>(défaillance du port)</translation>
    </message>
</context>
<context>
    <name>ReaderLineWindow</name>
    <message>
        <source>Reader line</source>
        <translation>Ligne du lecteur</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Reprendre</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Suspendre</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copier</translation>
    </message>
    <message>
        <source>Save...</source>
        <translation>Enregistrer...</translation>
    </message>
    <message>
        <source>Save the reader line</source>
        <translation>Enregistrer la ligne du lecteur</translation>
    </message>
    <message>
        <source>Text files (*.txt);;All files (*)</source>
        <translation>Fichiers texte (*.txt);;Tous les fichiers (*)</translation>
    </message>
    <message>
        <source>Could not save %1: %2</source>
        <translation>Impossible d&apos;enregistrer %1 : %2</translation>
    </message>
</context>
<context>
    <name>SQCfg</name>
    <message>
        <source>it cannot be opened: %1</source>
        <translation>il ne peut pas être ouvert : %1</translation>
    </message>
    <message>
        <source>a read failed: %1</source>
        <translation>une lecture a échoué : %1</translation>
    </message>
    <message>
        <source>%1 bytes of it are no settings</source>
        <translation>%1 octets n&apos;y sont pas des réglages</translation>
    </message>
    <message>
        <source>settings file %1 could not be read completely (%2); kept as %3</source>
        <translation>le fichier de réglages %1 n&apos;a pas pu être lu entièrement (%2) ; conservé sous %3</translation>
    </message>
    <message>
        <source>settings file %1 could not be read completely (%2) and cannot be kept (%3); it is not written over</source>
        <translation>le fichier de réglages %1 n&apos;a pas pu être lu entièrement (%2) ni être conservé (%3) ; il n&apos;est pas écrasé</translation>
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
    <message>
        <source>no reader answers on %1 — check the port and the reader&apos;s power</source>
        <translation>aucun lecteur ne répond sur %1 — vérifier le port et l&apos;alimentation du lecteur</translation>
    </message>
</context>
<context>
    <name>ViewMenu</name>
    <message>
        <source>View</source>
        <translation>Affichage</translation>
    </message>
    <message>
        <source>Reader line</source>
        <translation>Ligne du lecteur</translation>
    </message>
    <message>
        <source>Station view</source>
        <translation>Vue poste de travail</translation>
    </message>
</context>
</TS>
