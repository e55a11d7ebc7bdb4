<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR" sourcelanguage="en">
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
