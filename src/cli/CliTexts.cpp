// SPDX-License-Identifier: GPL-3.0-or-later
// The tool's own texts in the order English, Dutch, German, Spanish (UTF-8, as the terminal
// shows them). Names of commands, options and their values stay as they are typed.
#include "cli/CliTexts.h"

#include <array>

namespace bs::cli {
namespace {

using Row = std::array<std::string_view, kLanguageCount>;

// clang-format off
constexpr Row kRows[] = {
    // UsageHint
    {" (see brackenshade-cli --help)",
     " (zie brackenshade-cli --help)",
     " (siehe brackenshade-cli --help)",
     " (véase brackenshade-cli --help)"},
    // NoCommand
    {"no command given",
     "geen opdracht gegeven",
     "kein Befehl angegeben",
     "no se ha indicado ninguna orden"},
    // UnknownCommand
    {"unknown command '%1'",
     "onbekende opdracht '%1'",
     "unbekannter Befehl '%1'",
     "orden desconocida '%1'"},
    // UnknownOption
    {"unknown option '%1'",
     "onbekende optie '%1'",
     "unbekannte Option '%1'",
     "opción desconocida '%1'"},
    // NeedsValue
    {"%1 needs a value",
     "%1 heeft een waarde nodig",
     "%1 braucht einen Wert",
     "%1 necesita un valor"},
    // UnknownLanguage
    {"unknown language '%1' (english, dutch, german or spanish)",
     "onbekende taal '%1' (english, dutch, german of spanish)",
     "unbekannte Sprache '%1' (english, dutch, german oder spanish)",
     "idioma desconocido '%1' (english, dutch, german o spanish)"},
    // ReplaceValue
    {"--replace takes ask, yes, all, no or cancel, not '%1'",
     "--replace neemt ask, yes, all, no of cancel, niet '%1'",
     "--replace nimmt ask, yes, all, no oder cancel, nicht '%1'",
     "--replace admite ask, yes, all, no o cancel, no '%1'"},
    // DriveMalformed
    {"--drive %1: expected X=DIR[,TYPE] with a drive letter A to Z and a directory",
     "--drive %1: verwacht X=DIR[,TYPE] met een stationsletter A tot Z en een directory",
     "--drive %1: erwartet X=DIR[,TYPE] mit einem Laufwerksbuchstaben A bis Z und einem Verzeichnis",
     "--drive %1: se esperaba X=DIR[,TYPE] con una letra de unidad de la A a la Z y un directorio"},
    // NeedsFolder
    {"needs a FOLDER (its name or FileId)",
     "heeft een MAP nodig (de naam of FileId)",
     "braucht einen ORDNER (seinen Namen oder seine FileId)",
     "necesita una CARPETA (su nombre o su FileId)"},
    // OneFolder
    {"takes one FOLDER; put a name with spaces in quotes",
     "neemt één MAP; zet een naam met spaties tussen aanhalingstekens",
     "nimmt einen ORDNER; setzen Sie einen Namen mit Leerzeichen in Anführungszeichen",
     "admite una CARPETA; ponga entre comillas un nombre con espacios"},
    // NoArguments
    {"takes no arguments",
     "neemt geen argumenten",
     "nimmt keine Argumente",
     "no admite argumentos"},
    // CreateNeedsNameAndDir
    {"needs a folder name and at least one directory",
     "heeft een mapnaam en minstens één directory nodig",
     "braucht einen Ordnernamen und mindestens ein Verzeichnis",
     "necesita un nombre de carpeta y al menos un directorio"},
    // CreateNeedsDir
    {"needs at least one directory",
     "heeft minstens één directory nodig",
     "braucht mindestens ein Verzeichnis",
     "necesita al menos un directorio"},
    // Cancelled
    {"cancelled; the interrupted run was rolled back",
     "geannuleerd; de onderbroken bewerking is teruggedraaid",
     "abgebrochen; der unterbrochene Lauf wurde rückgängig gemacht",
     "cancelado; la operación interrumpida se ha deshecho"},
    // CommandFailed
    {"%1 failed",
     "%1 is mislukt",
     "%1 ist fehlgeschlagen",
     "%1 ha fallado"},
    // InputEnded
    {"standard input ended where a password was expected (%1); passwords are read from standard input, one a line",
     "de standaardinvoer eindigde waar een wachtwoord werd verwacht (%1); wachtwoorden worden van de standaardinvoer gelezen, één per regel",
     "die Standardeingabe endete, wo ein Kennwort erwartet wurde (%1); Kennwörter werden von der Standardeingabe gelesen, eines pro Zeile",
     "la entrada estándar terminó donde se esperaba una contraseña (%1); las contraseñas se leen de la entrada estándar, una por línea"},
    // NoSuchFolder
    {"no protected folder is named %1 (brackenshade-cli list shows them)",
     "geen beveiligde map heet %1 (brackenshade-cli list toont ze)",
     "kein geschützter Ordner heißt %1 (brackenshade-cli list zeigt sie)",
     "ninguna carpeta protegida se llama %1 (brackenshade-cli list las muestra)"},
    // ReplaceCancelChosen
    {"%1 exists; the run is cancelled and rolled back, as --replace cancel asks",
     "%1 bestaat; de bewerking wordt geannuleerd en teruggedraaid, zoals --replace cancel vraagt",
     "%1 existiert; der Lauf wird abgebrochen und rückgängig gemacht, wie --replace cancel verlangt",
     "%1 existe; la operación se cancela y se deshace, como pide --replace cancel"},
    // ReplaceNoTerminal
    {"%1 exists and no terminal can answer whether to replace it; the run is cancelled and rolled back (choose with --replace yes, all or no)",
     "%1 bestaat en geen terminal kan antwoorden of het vervangen moet worden; de bewerking wordt geannuleerd en teruggedraaid (kies met --replace yes, all of no)",
     "%1 existiert, und kein Terminal kann beantworten, ob es ersetzt werden soll; der Lauf wird abgebrochen und rückgängig gemacht (wählen Sie mit --replace yes, all oder no)",
     "%1 existe y ningún terminal puede responder si se reemplaza; la operación se cancela y se deshace (elija con --replace yes, all o no)"},
    // ReplaceInputEnded
    {"standard input ended before the answer whether to replace %1; the run is cancelled and rolled back (choose with --replace yes, all or no)",
     "de standaardinvoer eindigde vóór het antwoord of %1 vervangen moet worden; de bewerking wordt geannuleerd en teruggedraaid (kies met --replace yes, all of no)",
     "die Standardeingabe endete vor der Antwort, ob %1 ersetzt werden soll; der Lauf wird abgebrochen und rückgängig gemacht (wählen Sie mit --replace yes, all oder no)",
     "la entrada estándar terminó antes de la respuesta sobre si reemplazar %1; la operación se cancela y se deshace (elija con --replace yes, all o no)"},
    // ReplaceCancelled
    {"cancelled; the run is rolled back",
     "geannuleerd; de bewerking wordt teruggedraaid",
     "abgebrochen; der Lauf wird rückgängig gemacht",
     "cancelado; la operación se deshace"},
    // ReplacePrompt
    {"Replace %1? y = yes, a = yes to all, n = no, c = cancel: ",
     "%1 vervangen? y = ja, a = ja voor alles, n = nee, c = annuleren: ",
     "%1 ersetzen? y = ja, a = ja für alle, n = nein, c = abbrechen: ",
     "¿Reemplazar %1? y = sí, a = sí a todo, n = no, c = cancelar: "},
    // NoMasterPassword
    {"no master password is set yet; set one first with 'brackenshade-cli master-password'",
     "er is nog geen hoofdwachtwoord; stel er eerst een in met 'brackenshade-cli master-password'",
     "es ist noch kein Master-Kennwort gesetzt; setzen Sie zuerst eines mit 'brackenshade-cli master-password'",
     "todavía no hay contraseña maestra; establezca una primero con 'brackenshade-cli master-password'"},
    // DriveNotMapped
    {"drive %1 is not in the drive map; map it with --drive %2=DIR or in %3",
     "station %1 staat niet in de stationstabel; wijs het toe met --drive %2=DIR of in %3",
     "Laufwerk %1 steht nicht in der Laufwerkstabelle; ordnen Sie es mit --drive %2=DIR oder in %3 zu",
     "la unidad %1 no está en la tabla de unidades; asígnela con --drive %2=DIR o en %3"},
    // DriveNotDirectory
    {"drive %1 stands for %2, which is not a directory",
     "station %1 staat voor %2, dat geen directory is",
     "Laufwerk %1 steht für %2, das kein Verzeichnis ist",
     "la unidad %1 corresponde a %2, que no es un directorio"},
    // DeleteEncrypted
    {"%1 is encrypted; decrypt it before deleting it",
     "%1 is versleuteld; ontcijfer de map voordat u ze verwijdert",
     "%1 ist verschlüsselt; entschlüsseln Sie den Ordner, bevor Sie ihn löschen",
     "%1 está encriptada; desencríptela antes de borrarla"},
    // NotFullPath
    {"not a full directory path (X:\\dir\\...): %1",
     "geen volledig directorypad (X:\\dir\\...): %1",
     "kein vollständiger Verzeichnispfad (X:\\dir\\...): %1",
     "no es una ruta de directorio completa (X:\\dir\\...): %1"},
    // NoSuchDirectory
    {"no such directory: %1",
     "directory bestaat niet: %1",
     "Verzeichnis existiert nicht: %1",
     "el directorio no existe: %1"},
    // Refused
    {"refused",
     "geweigerd",
     "abgelehnt",
     "rechazado"},
    // PromptMasterPassword
    {"Master password",
     "Hoofdwachtwoord",
     "Master-Kennwort",
     "Contraseña maestra"},
    // PromptNewFolderPassword
    {"Password for the new folder %1",
     "Wachtwoord voor de nieuwe map %1",
     "Kennwort für den neuen Ordner %1",
     "Contraseña para la carpeta nueva %1"},
    // PromptConfirmPassword
    {"Confirm the password",
     "Bevestig het wachtwoord",
     "Kennwort bestätigen",
     "Confirme la contraseña"},
    // PromptOldMasterPassword
    {"Old master password",
     "Oud hoofdwachtwoord",
     "Altes Master-Kennwort",
     "Contraseña maestra antigua"},
    // PromptNewMasterPassword
    {"New master password",
     "Nieuw hoofdwachtwoord",
     "Neues Master-Kennwort",
     "Contraseña maestra nueva"},
    // PromptConfirmNewMasterPassword
    {"Confirm the new master password",
     "Bevestig het nieuwe hoofdwachtwoord",
     "Neues Master-Kennwort bestätigen",
     "Confirme la contraseña maestra nueva"},
    // PromptPasswordFor
    {"Password for %1",
     "Wachtwoord voor %1",
     "Kennwort für %1",
     "Contraseña para %1"},
    // PromptPasswordToSign
    {"Password for %1, to sign its archive (empty: encrypt it unsigned)",
     "Wachtwoord voor %1, om het archief te ondertekenen (leeg: niet-ondertekend versleutelen)",
     "Kennwort für %1, um sein Archiv zu signieren (leer: unsigniert verschlüsseln)",
     "Contraseña para %1, para firmar su archivo (vacía: encriptarlo sin firmar)"},
    // PromptNewPasswordFor
    {"New password for %1",
     "Nieuw wachtwoord voor %1",
     "Neues Kennwort für %1",
     "Contraseña nueva para %1"},
    // PromptNewStrongPasswordFor
    {"New password for %1 (strong format)",
     "Nieuw wachtwoord voor %1 (sterk formaat)",
     "Neues Kennwort für %1 (starkes Format)",
     "Contraseña nueva para %1 (formato fuerte)"},
    // PromptConfirmNewPassword
    {"Confirm the new password",
     "Bevestig het nieuwe wachtwoord",
     "Neues Kennwort bestätigen",
     "Confirme la contraseña nueva"},
    // SummaryEncrypted
    {"Encrypted %1, %2 in %3",
     "%1 versleuteld, %2 in %3",
     "%1 verschlüsselt, %2 in %3",
     "Encriptados %1, %2 en %3"},
    // SummaryDecrypted
    {"Decrypted %1, %2 in %3",
     "%1 ontcijferd, %2 in %3",
     "%1 entschlüsselt, %2 in %3",
     "Desencriptados %1, %2 en %3"},
    // OneFile
    {"1 file",
     "1 bestand",
     "1 Datei",
     "1 archivo"},
    // ManyFiles
    {"%1 files",
     "%1 bestanden",
     "%1 Dateien",
     "%1 archivos"},
    // TimeLeft
    {"%1 left",
     "nog %1",
     "noch %1",
     "faltan %1"},
    // ConfigDirMissing
    {"the configuration directory %1 does not exist (check --config-dir or BRACKENSHADE_CONFIG_DIR)",
     "de configuratiedirectory %1 bestaat niet (controleer --config-dir of BRACKENSHADE_CONFIG_DIR)",
     "das Konfigurationsverzeichnis %1 existiert nicht (prüfen Sie --config-dir oder BRACKENSHADE_CONFIG_DIR)",
     "el directorio de configuración %1 no existe (compruebe --config-dir o BRACKENSHADE_CONFIG_DIR)"},
    // PasswordTooLongCreate
    {"a folder in the standard format keeps at most %1 characters of its password; choose a shorter one, or create the folder with --strong for up to 128",
     "een map in het standaardformaat bewaart hoogstens %1 tekens van het wachtwoord; kies een korter wachtwoord, of maak de map aan met --strong voor maximaal 128",
     "ein Ordner im Standardformat behält höchstens %1 Zeichen seines Kennworts; wählen Sie ein kürzeres oder legen Sie den Ordner mit --strong an (bis zu 128)",
     "una carpeta en el formato estándar guarda como máximo %1 caracteres de su contraseña; elija una más corta o cree la carpeta con --strong para hasta 128"},
    // PasswordTooLongChange
    {"a folder in the standard format keeps at most %1 characters of its password; choose a shorter one, or give %2 the strong format (brackenshade-cli convert, like --strong) for up to 128",
     "een map in het standaardformaat bewaart hoogstens %1 tekens van het wachtwoord; kies een korter wachtwoord, of geef %2 het sterke formaat (brackenshade-cli convert, zoals --strong) voor maximaal 128",
     "ein Ordner im Standardformat behält höchstens %1 Zeichen seines Kennworts; wählen Sie ein kürzeres oder geben Sie %2 das starke Format (brackenshade-cli convert, wie --strong), bis zu 128",
     "una carpeta en el formato estándar guarda como máximo %1 caracteres de su contraseña; elija una más corta o dé a %2 el formato fuerte (brackenshade-cli convert, como --strong) para hasta 128"},
    // DriveDirMissing
    {"warning: drive %1 stands for %2, which does not exist; the drive counts as missing",
     "waarschuwing: station %1 staat voor %2, dat niet bestaat; het station telt als ontbrekend",
     "Warnung: Laufwerk %1 steht für %2, das nicht existiert; das Laufwerk gilt als fehlend",
     "aviso: la unidad %1 corresponde a %2, que no existe; la unidad se considera ausente"},
    // EditEncrypted
    {"%1 is encrypted; decrypt it before changing it",
     "%1 is versleuteld; ontcijfer de map voordat u ze wijzigt",
     "%1 ist verschlüsselt; entschlüsseln Sie den Ordner, bevor Sie ihn ändern",
     "%1 está encriptada; desencríptela antes de cambiarla"},
    // NotADirectoryOf
    {"%1 is not a directory of %2 (brackenshade-cli list shows them)",
     "%1 is geen directory van %2 (brackenshade-cli list toont ze)",
     "%1 ist kein Verzeichnis von %2 (brackenshade-cli list zeigt sie)",
     "%1 no es un directorio de %2 (brackenshade-cli list los muestra)"},
    // SettingsArgument
    {"settings takes autoencrypt=on|off and trashfiles=on|off, not '%1'",
     "settings neemt autoencrypt=on|off en trashfiles=on|off, niet '%1'",
     "settings nimmt autoencrypt=on|off und trashfiles=on|off, nicht '%1'",
     "settings admite autoencrypt=on|off y trashfiles=on|off, no '%1'"},
    // SettingsTwice
    {"settings: %1 is given twice",
     "settings: %1 is twee keer gegeven",
     "settings: %1 ist zweimal angegeben",
     "settings: %1 se ha indicado dos veces"},
    // HelpUnknownCommand
    {"help: unknown command '%1'",
     "help: onbekende opdracht '%1'",
     "help: unbekannter Befehl '%1'",
     "help: orden desconocida '%1'"},
    // RecoveryKeyShown
    {"the recovery key of %1 follows: write it down and keep it apart from this computer. It opens the folder if its password is lost (brackenshade-cli recover) and is shown only this once",
     "de herstelsleutel van %1 volgt: schrijf hem op en bewaar hem los van deze computer. Hij opent de map als het wachtwoord verloren is (brackenshade-cli recover) en wordt alleen deze keer getoond",
     "der Wiederherstellungsschlüssel von %1 folgt: schreiben Sie ihn auf und bewahren Sie ihn getrennt von diesem Computer auf. Er öffnet den Ordner, wenn sein Kennwort verloren ist (brackenshade-cli recover), und wird nur dieses eine Mal gezeigt",
     "sigue la clave de recuperación de %1: anótela y guárdela lejos de este ordenador. Abre la carpeta si se pierde su contraseña (brackenshade-cli recover) y solo se muestra esta vez"},
    // PromptRecoveryKeyFor
    {"Recovery key for %1",
     "Herstelsleutel voor %1",
     "Wiederherstellungsschlüssel für %1",
     "Clave de recuperación para %1"},
    // RecoveryKeyMistyped
    {"this is not a recovery key as it was shown: a character is mistyped, missing or extra (56 letters and digits in groups of four); nothing was tried",
     "dit is geen herstelsleutel zoals die getoond werd: een teken is verkeerd getypt, ontbreekt of is te veel (56 letters en cijfers in groepen van vier); er is niets geprobeerd",
     "das ist kein Wiederherstellungsschlüssel, wie er gezeigt wurde: ein Zeichen ist vertippt, fehlt oder ist zu viel (56 Buchstaben und Ziffern in Vierergruppen); nichts wurde versucht",
     "esta no es una clave de recuperación tal como se mostró: un carácter está mal escrito, falta o sobra (56 letras y cifras en grupos de cuatro); no se ha intentado nada"},
    // RecoveryKeyWrong
    {"the recovery key does not open %1 (it may belong to an earlier key pair); nothing was restored",
     "de herstelsleutel opent %1 niet (misschien hoort hij bij een vorig sleutelpaar); er is niets teruggezet",
     "der Wiederherstellungsschlüssel öffnet %1 nicht (vielleicht gehört er zu einem früheren Schlüsselpaar); nichts wurde wiederhergestellt",
     "la clave de recuperación no abre %1 (quizá sea de un par de claves anterior); no se ha restaurado nada"},
    // NoRecoveryKey
    {"%1 has no recovery key (it was made without one); only its password opens it",
     "%1 heeft geen herstelsleutel (de map is zonder gemaakt); alleen het wachtwoord opent haar",
     "%1 hat keinen Wiederherstellungsschlüssel (er wurde ohne angelegt); nur sein Kennwort öffnet ihn",
     "%1 no tiene clave de recuperación (se creó sin ella); solo su contraseña la abre"},
    // RecoverNotStrong
    {"%1 is in the standard format; only a folder in the strong format has a recovery key",
     "%1 heeft het standaardformaat; alleen een map in het sterke formaat heeft een herstelsleutel",
     "%1 hat das Standardformat; nur ein Ordner im starken Format hat einen Wiederherstellungsschlüssel",
     "%1 tiene el formato estándar; solo una carpeta en el formato fuerte tiene clave de recuperación"},
    // RecoveredOldPassword
    {"%1 is decrypted but keeps its old password and recovery key; run brackenshade-cli recover again to give it a new password",
     "%1 is ontcijferd maar houdt het oude wachtwoord en de oude herstelsleutel; voer brackenshade-cli recover opnieuw uit om de map een nieuw wachtwoord te geven",
     "%1 ist entschlüsselt, behält aber sein altes Kennwort und seinen Wiederherstellungsschlüssel; führen Sie brackenshade-cli recover erneut aus, um ihm ein neues Kennwort zu geben",
     "%1 está desencriptada pero conserva su contraseña y su clave de recuperación antiguas; ejecute brackenshade-cli recover de nuevo para darle una contraseña nueva"},
    // HelpList
    {"the protected folders, one a line: FileId, state, name, directories, format (and the missing drives of an incomplete folder, or why a folder marked unusable cannot be used)",
     "de beveiligde mappen, één per regel: FileId, toestand, naam, directory's, formaat (en de ontbrekende stations van een onvolledige map, of waarom een map gemarkeerd als unusable niet bruikbaar is)",
     "die geschützten Ordner, einer pro Zeile: FileId, Zustand, Name, Verzeichnisse, Format (und die fehlenden Laufwerke eines unvollständigen Ordners oder warum ein als unusable markierter Ordner nicht verwendbar ist)",
     "las carpetas protegidas, una por línea: FileId, estado, nombre, directorios, formato (y las unidades ausentes de una carpeta incompleta, o por qué no se puede usar una carpeta marcada como unusable)"},
    // HelpMasterPassword
    {"set the master password: the old one (only when one is stored), the new one and its confirmation on standard input",
     "het hoofdwachtwoord instellen: het oude (alleen als er een is), het nieuwe en de bevestiging op de standaardinvoer",
     "das Master-Kennwort setzen: das alte (nur wenn eines gespeichert ist), das neue und seine Bestätigung auf der Standardeingabe",
     "establecer la contraseña maestra: la antigua (solo si hay una), la nueva y su confirmación por la entrada estándar"},
    // HelpCreate
    {"create a protected folder: the master password, the folder's password and its confirmation on standard input (--strong: in the strong format, and its recovery key is printed after the FileId)",
     "een beveiligde map aanmaken: het hoofdwachtwoord, het wachtwoord van de map en de bevestiging op de standaardinvoer (--strong: in het sterke formaat, en de herstelsleutel wordt na de FileId getoond)",
     "einen geschützten Ordner anlegen: das Master-Kennwort, das Kennwort des Ordners und seine Bestätigung auf der Standardeingabe (--strong: im starken Format, und sein Wiederherstellungsschlüssel wird nach der FileId ausgegeben)",
     "crear una carpeta protegida: la contraseña maestra, la contraseña de la carpeta y su confirmación por la entrada estándar (--strong: en el formato fuerte, y su clave de recuperación se muestra tras el FileId)"},
    // HelpConvert
    {"give a decrypted folder the strong format: its password, then the new password and its confirmation on standard input; its recovery key is printed",
     "een ontcijferde map het sterke formaat geven: het wachtwoord, dan het nieuwe wachtwoord en de bevestiging op de standaardinvoer; de herstelsleutel wordt getoond",
     "einem entschlüsselten Ordner das starke Format geben: sein Kennwort, dann das neue Kennwort und seine Bestätigung auf der Standardeingabe; sein Wiederherstellungsschlüssel wird ausgegeben",
     "dar el formato fuerte a una carpeta desencriptada: su contraseña, luego la contraseña nueva y su confirmación por la entrada estándar; se muestra su clave de recuperación"},
    // HelpDelete
    {"remove a folder that is not encrypted (its definition files are wiped; its files stay)",
     "een map verwijderen die niet versleuteld is (de definitiebestanden worden gewist; de bestanden blijven)",
     "einen Ordner entfernen, der nicht verschlüsselt ist (seine Definitionsdateien werden gelöscht; seine Dateien bleiben)",
     "quitar una carpeta que no está encriptada (se borran sus archivos de definición; sus archivos se quedan)"},
    // HelpEncrypt
    {"encrypt one folder",
     "één map versleutelen",
     "einen Ordner verschlüsseln",
     "encriptar una carpeta"},
    // HelpDecrypt
    {"decrypt one folder (its password on standard input)",
     "één map ontcijferen (het wachtwoord op de standaardinvoer)",
     "einen Ordner entschlüsseln (sein Kennwort auf der Standardeingabe)",
     "desencriptar una carpeta (su contraseña por la entrada estándar)"},
    // HelpEncryptAll
    {"encrypt every folder that is not encrypted, in list order",
     "elke map versleutelen die niet versleuteld is, in de volgorde van de lijst",
     "jeden Ordner verschlüsseln, der nicht verschlüsselt ist, in der Reihenfolge der Liste",
     "encriptar todas las carpetas que no están encriptadas, en el orden de la lista"},
    // HelpTexts
    {"every text of the chosen language, one a line as \"Owner.Slot<TAB>text\"",
     "elke tekst van de gekozen taal, één per regel als \"Owner.Slot<TAB>tekst\"",
     "jeder Text der gewählten Sprache, einer pro Zeile als \"Owner.Slot<TAB>Text\"",
     "cada texto del idioma elegido, uno por línea como \"Owner.Slot<TAB>texto\""},
    // HelpPasswd
    {"change a decrypted folder's password: the old one (when it has one), the new one and its confirmation on standard input. A strong folder gets a new key pair and a new recovery key (printed); an encrypted one is refused until it is decrypted",
     "het wachtwoord van een ontcijferde map wijzigen: het oude (als er een is), het nieuwe en de bevestiging op de standaardinvoer. Een sterke map krijgt een nieuw sleutelpaar en een nieuwe herstelsleutel (getoond); een versleutelde wordt geweigerd tot ze ontcijferd is",
     "das Kennwort eines entschlüsselten Ordners ändern: das alte (wenn er eines hat), das neue und seine Bestätigung auf der Standardeingabe. Ein starker Ordner bekommt ein neues Schlüsselpaar und einen neuen Wiederherstellungsschlüssel (ausgegeben); ein verschlüsselter wird abgelehnt, bis er entschlüsselt ist",
     "cambiar la contraseña de una carpeta desencriptada: la antigua (si tiene una), la nueva y su confirmación por la entrada estándar. Una carpeta fuerte recibe un par de claves nuevo y una clave de recuperación nueva (se muestra); una encriptada se rechaza hasta que se desencripte"},
    // HelpRecover
    {"a strong folder whose password is lost: its recovery key, then a new password and its confirmation on standard input. The key decrypts the folder; the new password comes with a new key pair and a new recovery key (printed)",
     "een sterke map waarvan het wachtwoord verloren is: de herstelsleutel, dan een nieuw wachtwoord en de bevestiging op de standaardinvoer. De sleutel ontcijfert de map; het nieuwe wachtwoord krijgt een nieuw sleutelpaar en een nieuwe herstelsleutel (getoond)",
     "ein starker Ordner, dessen Kennwort verloren ist: sein Wiederherstellungsschlüssel, dann ein neues Kennwort und seine Bestätigung auf der Standardeingabe. Der Schlüssel entschlüsselt den Ordner; das neue Kennwort bekommt ein neues Schlüsselpaar und einen neuen Wiederherstellungsschlüssel (ausgegeben)",
     "una carpeta fuerte cuya contraseña se ha perdido: su clave de recuperación, luego una contraseña nueva y su confirmación por la entrada estándar. La clave desencripta la carpeta; la contraseña nueva recibe un par de claves nuevo y una clave de recuperación nueva (se muestra)"},
    // HelpRename
    {"give a decrypted folder a new name",
     "een ontcijferde map een nieuwe naam geven",
     "einem entschlüsselten Ordner einen neuen Namen geben",
     "dar un nombre nuevo a una carpeta desencriptada"},
    // HelpAddDir
    {"add directories to a decrypted folder (all of them or none)",
     "directory's aan een ontcijferde map toevoegen (alle of geen)",
     "einem entschlüsselten Ordner Verzeichnisse hinzufügen (alle oder keines)",
     "añadir directorios a una carpeta desencriptada (todos o ninguno)"},
    // HelpRemoveDir
    {"remove directories from a decrypted folder (its files stay; at least one directory must remain)",
     "directory's uit een ontcijferde map verwijderen (de bestanden blijven; minstens één directory moet overblijven)",
     "Verzeichnisse aus einem entschlüsselten Ordner entfernen (die Dateien bleiben; mindestens ein Verzeichnis muss bleiben)",
     "quitar directorios de una carpeta desencriptada (sus archivos se quedan; debe quedar al menos un directorio)"},
    // HelpSettings
    {"without arguments print the two settings; with them change them: autoencrypt (encrypt every folder when the desktop session ends), trashfiles (once a folder is encrypted, remove the emptied subdirectories of its directories and leave a marker file in each directory)",
     "zonder argumenten de twee instellingen tonen; met argumenten ze wijzigen: autoencrypt (elke map versleutelen als de bureaubladsessie eindigt), trashfiles (zodra een map versleuteld is, de geleegde subdirectory's van haar directory's verwijderen en in elke directory een markeringsbestand achterlaten)",
     "ohne Argumente die zwei Einstellungen ausgeben; mit Argumenten sie ändern: autoencrypt (jeden Ordner verschlüsseln, wenn die Desktop-Sitzung endet), trashfiles (sobald ein Ordner verschlüsselt ist, die geleerten Unterverzeichnisse seiner Verzeichnisse entfernen und in jedem Verzeichnis eine Hinweisdatei hinterlassen)",
     "sin argumentos muestra los dos ajustes; con ellos los cambia: autoencrypt (encriptar todas las carpetas al terminar la sesión del escritorio), trashfiles (una vez encriptada una carpeta, quitar los subdirectorios vaciados de sus directorios y dejar un archivo indicador en cada directorio)"},
    // HelpHelp
    {"the usage of every command, or of one",
     "het gebruik van elke opdracht, of van één",
     "die Verwendung jedes Befehls oder eines einzelnen",
     "el uso de cada orden, o de una"},
    // HelpUsage
    {"usage:",
     "gebruik:",
     "Aufruf:",
     "uso:"},
    // HelpCommands
    {"commands:",
     "opdrachten:",
     "Befehle:",
     "órdenes:"},
    // HelpOptions
    {"options:",
     "opties:",
     "Optionen:",
     "opciones:"},
    // HelpFolderIs
    {"FOLDER is a folder's name or its FileId; DIR a full DOS path such as C:\\Letters; TYPE is fixed, removable, remote, cdrom or ramdisk.",
     "MAP (FOLDER) is de naam van een map of de FileId; DIR een volledig DOS-pad zoals C:\\Letters; TYPE is fixed, removable, remote, cdrom of ramdisk.",
     "ORDNER (FOLDER) ist der Name eines Ordners oder seine FileId; DIR ein vollständiger DOS-Pfad wie C:\\Letters; TYPE ist fixed, removable, remote, cdrom oder ramdisk.",
     "CARPETA (FOLDER) es el nombre de una carpeta o su FileId; DIR una ruta DOS completa como C:\\Letters; TYPE es fixed, removable, remote, cdrom o ramdisk."},
    // HelpOptionConfigDir
    {"settings and drive map (default: $BRACKENSHADE_CONFIG_DIR, else $XDG_CONFIG_HOME/brackenshade, else ~/.config/brackenshade)",
     "instellingen en stationstabel (standaard: $BRACKENSHADE_CONFIG_DIR, anders $XDG_CONFIG_HOME/brackenshade, anders ~/.config/brackenshade)",
     "Einstellungen und Laufwerkstabelle (Vorgabe: $BRACKENSHADE_CONFIG_DIR, sonst $XDG_CONFIG_HOME/brackenshade, sonst ~/.config/brackenshade)",
     "ajustes y tabla de unidades (por omisión: $BRACKENSHADE_CONFIG_DIR, si no $XDG_CONFIG_HOME/brackenshade, si no ~/.config/brackenshade)"},
    // HelpOptionDrive
    {"drive X: stands for DIR (repeatable; replaces drives.ini)",
     "station X: staat voor DIR (herhaalbaar; vervangt drives.ini)",
     "Laufwerk X: steht für DIR (wiederholbar; ersetzt drives.ini)",
     "la unidad X: corresponde a DIR (repetible; sustituye a drives.ini)"},
    // HelpOptionLanguage
    {"english, dutch, german or spanish (default: from the locale)",
     "english, dutch, german of spanish (standaard: uit de locale)",
     "english, dutch, german oder spanish (Vorgabe: aus der Locale)",
     "english, dutch, german o spanish (por omisión: según el locale)"},
    // HelpOptionReplace
    {"the answer when a restored file exists (default: ask on a terminal, cancel otherwise)",
     "het antwoord als een teruggezet bestand bestaat (standaard: vragen op een terminal, anders annuleren)",
     "die Antwort, wenn eine wiederhergestellte Datei existiert (Vorgabe: am Terminal fragen, sonst abbrechen)",
     "la respuesta cuando un archivo restaurado ya existe (por omisión: preguntar en un terminal, si no cancelar)"},
    // HelpOptionQuiet
    {"no progress display",
     "geen voortgangsweergave",
     "keine Fortschrittsanzeige",
     "sin indicación de progreso"},
    // HelpOptionStrong
    {"create: the folder in the strong format",
     "create: de map in het sterke formaat",
     "create: der Ordner im starken Format",
     "create: la carpeta en el formato fuerte"},
    // HelpOptionAcceptOlder
    {"decrypt: go on with archives older than the folder's last encryption on this computer",
     "decrypt: ook archieven ontsleutelen die ouder zijn dan de laatste versleuteling van de map op deze computer",
     "decrypt: auch Archive entschlüsseln, die älter sind als die letzte Verschlüsselung des Ordners auf diesem Computer",
     "decrypt: desencriptar también archivos anteriores a la última encriptación de la carpeta en este equipo"},
    // HelpOptionAcceptUnsigned
    {"decrypt: go on with archives encrypted on a computer without the folder's key (unsigned)",
     "decrypt: ook archieven ontsleutelen die versleuteld zijn op een computer zonder de sleutel van de map (niet ondertekend)",
     "decrypt: auch Archive entschlüsseln, die auf einem Computer ohne den Schlüssel des Ordners verschlüsselt wurden (unsigniert)",
     "decrypt: desencriptar también archivos encriptados en un equipo sin la clave de la carpeta (sin firmar)"},
    // HelpOptionNoRecoveryKey
    {"create --strong, convert, passwd, recover: make no recovery key (a lost password then loses every encrypted file of the folder)",
     "create --strong, convert, passwd, recover: geen herstelsleutel maken (een verloren wachtwoord verliest dan elk versleuteld bestand van de map)",
     "create --strong, convert, passwd, recover: keinen Wiederherstellungsschlüssel anlegen (ein verlorenes Kennwort verliert dann jede verschlüsselte Datei des Ordners)",
     "create --strong, convert, passwd, recover: no crear clave de recuperación (una contraseña perdida pierde entonces todos los archivos encriptados de la carpeta)"},
    // HelpMore
    {"brackenshade-cli help COMMAND (or COMMAND --help) describes one command; man brackenshade-cli says more.",
     "brackenshade-cli help OPDRACHT (of OPDRACHT --help) beschrijft één opdracht; man brackenshade-cli zegt meer.",
     "brackenshade-cli help BEFEHL (oder BEFEHL --help) beschreibt einen Befehl; man brackenshade-cli sagt mehr.",
     "brackenshade-cli help ORDEN (u ORDEN --help) describe una orden; man brackenshade-cli dice más."},
    // RenameArguments
    {"needs a FOLDER and its NEW name; put a name with spaces in quotes",
     "heeft een MAP en de NIEUWE naam nodig; zet een naam met spaties tussen aanhalingstekens",
     "braucht einen ORDNER und seinen NEUEN Namen; setzen Sie einen Namen mit Leerzeichen in Anführungszeichen",
     "necesita una CARPETA y su NUEVO nombre; ponga entre comillas un nombre con espacios"},
    // DirectoryArguments
    {"needs a FOLDER and at least one directory",
     "heeft een MAP en minstens één directory nodig",
     "braucht einen ORDNER und mindestens ein Verzeichnis",
     "necesita una CARPETA y al menos un directorio"},
    // AtMostArguments
    {"takes at most %1 arguments",
     "neemt hoogstens %1 argumenten",
     "nimmt höchstens %1 Argumente",
     "admite como máximo %1 argumentos"},
    // AcceptOlderHint
    {"to decrypt the older archive all the same, run decrypt again with --accept-older",
     "om het oudere archief toch te ontsleutelen, voer decrypt opnieuw uit met --accept-older",
     "um das ältere Archiv trotzdem zu entschlüsseln, führen Sie decrypt erneut mit --accept-older aus",
     "para desencriptar de todos modos el archivo anterior, ejecute decrypt otra vez con --accept-older"},
    // AcceptUnsignedHint
    {"if you encrypted it yourself on another computer, run decrypt again with --accept-unsigned",
     "als u het zelf op een andere computer hebt versleuteld, voer decrypt opnieuw uit met --accept-unsigned",
     "wenn Sie es selbst auf einem anderen Computer verschlüsselt haben, führen Sie decrypt erneut mit --accept-unsigned aus",
     "si lo encriptó usted en otro equipo, ejecute decrypt otra vez con --accept-unsigned"},
    // DriveNotFixed
    {"drive %1 stands for %2, which counts as %3 here; only fixed drives hold protected folders. To use it all the same, map it as fixed: --drive %4=%2,fixed (or %4=%2,fixed in %5)",
     "station %1 staat voor %2, dat hier als %3 telt; alleen vaste stations bevatten beveiligde mappen. Om het toch te gebruiken, wijs het als vast toe: --drive %4=%2,fixed (of %4=%2,fixed in %5)",
     "Laufwerk %1 steht für %2, das hier als %3 gilt; nur feste Laufwerke enthalten geschützte Ordner. Um es trotzdem zu verwenden, ordnen Sie es als fest zu: --drive %4=%2,fixed (oder %4=%2,fixed in %5)",
     "la unidad %1 corresponde a %2, que aquí cuenta como %3; solo las unidades fijas contienen carpetas protegidas. Para usarla de todos modos, asígnela como fija: --drive %4=%2,fixed (o %4=%2,fixed en %5)"},
    // AlreadyEncrypted
    {"%1 is encrypted already; nothing was done",
     "%1 is al versleuteld; er is niets gedaan",
     "%1 ist bereits verschlüsselt; es wurde nichts getan",
     "%1 ya está encriptada; no se ha hecho nada"},
    // NotEncrypted
    {"%1 is not encrypted; nothing was done",
     "%1 is niet versleuteld; er is niets gedaan",
     "%1 ist nicht verschlüsselt; es wurde nichts getan",
     "%1 no está encriptada; no se ha hecho nada"},
    // ReplaceKept
    {"kept %1 as it is on the disk; its archived copy (%2) is dropped",
     "%1 behouden zoals het op de schijf staat; de gearchiveerde kopie (%2) vervalt",
     "%1 so behalten, wie es auf dem Datenträger ist; seine archivierte Kopie (%2) entfällt",
     "se conserva %1 tal como está en el disco; su copia archivada (%2) se descarta"},
    // SummaryKept
    {"%1 kept as on the disk (archived copy dropped)",
     "%1 behouden zoals op de schijf (gearchiveerde kopie vervalt)",
     "%1 wie auf dem Datenträger behalten (archivierte Kopie entfällt)",
     "%1 conservado(s) como en el disco (copia archivada descartada)"},
    // OptionNotForCommand
    {"%1 does nothing for %2; it is for %3",
     "%1 doet niets voor %2; het is voor %3",
     "%1 bewirkt nichts für %2; es gilt für %3",
     "%1 no hace nada para %2; es para %3"},
    // CreateWithoutStrong
    {"create without --strong",
     "create zonder --strong",
     "create ohne --strong",
     "create sin --strong"},
    // HelpExitStatus
    {"exit status:",
     "afsluitstatus:",
     "Rückgabewert:",
     "estado de salida:"},
    // HelpCommonOptions
    {"every command also takes --config-dir, --drive, --language and --quiet (brackenshade-cli --help)",
     "elke opdracht neemt ook --config-dir, --drive, --language en --quiet (brackenshade-cli --help)",
     "jeder Befehl nimmt auch --config-dir, --drive, --language und --quiet (brackenshade-cli --help)",
     "todas las órdenes admiten también --config-dir, --drive, --language y --quiet (brackenshade-cli --help)"},
    // StatusDone
    {"done",
     "gedaan",
     "erledigt",
     "hecho"},
    // StatusFailed
    {"refused or failed",
     "geweigerd of mislukt",
     "abgelehnt oder fehlgeschlagen",
     "rechazado o fallido"},
    // StatusUsage
    {"wrong usage, or an option the command does nothing with; standard input ended where a password or answer was expected; a named configuration directory that does not exist; a password or folder name longer than it may be, or a name with a character it cannot hold",
     "verkeerd gebruik, of een optie waar de opdracht niets mee doet; de standaardinvoer eindigde waar een wachtwoord of antwoord werd verwacht; een genoemde configuratiedirectory die niet bestaat; een wachtwoord of mapnaam langer dan toegestaan, of een naam met een teken dat hij niet kan bevatten",
     "falscher Aufruf oder eine Option, mit der der Befehl nichts macht; die Standardeingabe endete, wo ein Kennwort oder eine Antwort erwartet wurde; ein genanntes Konfigurationsverzeichnis, das nicht existiert; ein Kennwort oder Ordnername, der länger ist als erlaubt, oder ein Name mit einem Zeichen, das er nicht enthalten kann",
     "uso incorrecto, o una opción con la que la orden no hace nada; la entrada estándar terminó donde se esperaba una contraseña o una respuesta; un directorio de configuración indicado que no existe; una contraseña o un nombre de carpeta más largo de lo permitido, o un nombre con un carácter que no puede contener"},
    // StatusWrongPassword
    {"wrong password (a folder's, the master password or a recovery key)",
     "verkeerd wachtwoord (van een map, het hoofdwachtwoord of een herstelsleutel)",
     "falsches Kennwort (eines Ordners, das Master-Kennwort oder ein Wiederherstellungsschlüssel)",
     "contraseña incorrecta (de una carpeta, la contraseña maestra o una clave de recuperación)"},
    // StatusCancelled
    {"cancelled by Ctrl-C or SIGTERM; the run was rolled back",
     "geannuleerd met Ctrl-C of SIGTERM; de bewerking is teruggedraaid",
     "abgebrochen durch Strg-C oder SIGTERM; der Lauf wurde rückgängig gemacht",
     "cancelado con Ctrl-C o SIGTERM; la operación se ha deshecho"},
};
// clang-format on

static_assert(std::size(kRows) == static_cast<std::size_t>(CliText::Count),
              "one row for every text, in the order of CliText");

// Holds the language the command line has chosen for its texts. It starts out empty, so any text
// asked for before SetCliLanguage runs comes out in English through Tr. SetCliLanguage writes it,
// CliLanguage reads it and Tr falls back on it. The unnamed namespace keeps it out of reach of
// other files, so these three functions are the only way to change or see the choice.
std::optional<Language> g_language;

} // namespace

// Stores the language that Tr uses from now on; it changes no text already built. Passing an empty
// optional clears the choice, so later calls to Tr fall back to English again. The call order
// matters: parse the arguments and call this before the first Tr call whose text should follow the
// user's choice. Texts made earlier, in English by default, stay as they were built.
void SetCliLanguage(std::optional<Language> language) {
    // A plain overwrite: setting the same language twice, or setting one and then another, leaves
    // just the last value in place.
    g_language = language;
}

// Returns the stored choice as it is, including the empty state. A caller can therefore tell
// "nothing chosen yet" apart from an explicit English, which the fallback in Tr would hide.
std::optional<Language> CliLanguage() {
    // Returns a copy of the optional, so a caller cannot change the stored choice through the
    // result; only SetCliLanguage does that.
    return g_language;
}

// Builds one text in the given language, whatever language is stored, and fills its placeholders
// from values. A placeholder is '%' followed by one digit from 1 to 9, and it takes the value at
// that position counted from one. For example, UnknownCommand in Dutch with values {"frob"} gives
// "onbekende opdracht 'frob'". A precondition is that id names a real text and not CliText::Count,
// because the row is looked up without a check. The result is a new string each call; the table
// itself is constexpr and never changes.
std::string TrIn(Language language, CliText id, std::initializer_list<std::string_view> values) {
    // The row is picked by the enumerator's value and the column by LanguageIndex(language). The
    // static_assert above the table makes sure there is exactly one row per CliText value. The
    // rows must still appear in the same order as the enumerators, because the assert only checks
    // the count. Each Row has kLanguageCount columns, which the table fills in the order English,
    // Dutch, German, Spanish.
    const std::string_view text = kRows[static_cast<std::size_t>(id)][LanguageIndex(language)];
    std::string out;
    // Reserves only the template's length as a starting capacity. Values longer than their
    // two-character placeholders make the string grow past it. Missing values make it end shorter,
    // which does no harm.
    out.reserve(text.size());
    // Scans the template one byte at a time. That works for the UTF-8 texts in the table, such as
    // "¿Reemplazar %1?": in UTF-8 the bytes of a multi-byte character are never ASCII, so a '%' or
    // a digit found here is always a real character. The substituted values are appended as they
    // are and never scanned again. A value that itself contains "%1", such as a folder name,
    // therefore comes out literally and is not expanded a second time.
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The check i + 1 < text.size() comes before text[i + 1] is read, so a '%' at the very end
        // of a template is not read past; it falls through and is copied as a plain character. A
        // '%' followed by anything other than 1 to 9, including '0' or a letter, is copied
        // unchanged too. Only single digits count: "%12" is read as placeholder %1 followed by a
        // literal '2'.
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            // Turns the digit into a zero-based position in values: '1' gives 0 and '9' gives 8.
            // In DriveNotFixed the %2 and %4 each appear twice, and each occurrence looks up the
            // same value again. A template can therefore repeat a value without the caller passing
            // it twice.
            const auto index = static_cast<std::size_t>(text[i + 1] - '1');
            // A placeholder with no matching value produces nothing: both the '%' and the digit
            // are dropped. For example, NeedsValue called with no values gives " needs a value"
            // with its leading space. Values beyond the highest placeholder in the template are
            // simply never read. A caller that passes too few or too many values gets no error,
            // only a shorter or unchanged text.
            if (index < values.size())
                out += *(values.begin() + index);
            // This skips the digit; the loop's own ++i then skips past it. Altogether i moves two
            // places, so the digit is neither copied as text nor taken as the start of another
            // placeholder. Without it, "%1" would leave a stray '1' after the value.
            ++i;
            // The placeholder is fully handled at this point, whether a value was inserted or not.
            // Skipping the push_back below keeps the '%' itself out of the output.
            continue;
        }
        // Every byte that is not part of a placeholder is copied unchanged. This includes the
        // bytes of accented letters and the backslashes in paths such as "X:\\dir\\...", which
        // appear as single backslashes in the text.
        out.push_back(text[i]);
    }
    // An empty values list is fine: the result is the template with every placeholder removed, as
    // the rule above describes. Texts without placeholders, such as "done" or "usage:", come back
    // as exact copies of their table entry.
    return out;
}

// The usual entry point for the command line's messages. It builds the text in the language stored
// by SetCliLanguage, and the values fill the %1 to %9 placeholders exactly as in TrIn. Code that
// needs one particular language regardless of the user's choice calls TrIn directly instead.
std::string Tr(CliText id, std::initializer_list<std::string_view> values) {
    // If no language was ever set, or the choice was cleared, English is used. Only TrIn itself
    // looks up the table and fills the placeholders. The two functions therefore cannot produce
    // different results for the same language.
    return TrIn(g_language.value_or(Language::English), id, values);
}

} // namespace bs::cli
