// The translation table. Stored as UTF-8; each row holds one key in every
// language, in the order of SUPPORTED, so a missing translation shows at once.
#include "core/i18n.h"
#include "core/i18n_rows.h"

#include <iterator>

namespace i18n {

namespace {

using detail::LanguageCount;
using detail::Row;

const Row ROWS[] = {
    {"dashboard", {"Dashboard", "Dashboard", "Панель", "Panel", "Tableau de bord", "Dashboard"}},
    {"dashboard_sub",
     {"System overview and optimization status", "Systemübersicht und Optimierungsstatus",
      "Обзор системы и состояние оптимизации", "Resumen del sistema y estado de optimización",
      "Aperçu du système et état de l'optimisation", "Systeemoverzicht en optimalisatiestatus"}},
    {"tweaks",
     {"Apply Tweaks", "Tweaks anwenden", "Применить твики", "Aplicar ajustes", "Appliquer les réglages",
      "Tweaks toepassen"}},
    {"network", {"Network", "Netzwerk", "Сеть", "Red", "Réseau", "Netwerk"}},
    {"network_sub",
     {"DNS presets for lower latency and privacy. Admin required.",
      "DNS-Voreinstellungen für geringere Latenz und mehr Privatsphäre. Administratorrechte erforderlich.",
      "Предустановки DNS для меньшей задержки и конфиденциальности. Требуются права администратора.",
      "Ajustes de DNS predefinidos para menor latencia y más privacidad. Requiere administrador.",
      "Préréglages DNS pour une latence réduite et plus de confidentialité. Droits administrateur requis.",
      "DNS-voorinstellingen voor lagere latentie en privacy. Beheerder vereist."}},
    {"information",
     {"Information", "Informationen", "Информация", "Información", "Informations", "Informatie"}},
    {"settings", {"Settings", "Einstellungen", "Настройки", "Configuración", "Paramètres", "Instellingen"}},
    {"settings_sub",
     {"Customize appearance, language, and behaviour", "Darstellung, Sprache und Verhalten anpassen",
      "Настройка внешнего вида, языка и поведения",
      "Personaliza la apariencia, el idioma y el comportamiento",
      "Personnaliser l'apparence, la langue et le comportement", "Pas uiterlijk, taal en gedrag aan"}},
    {"profile", {"Profile", "Profil", "Профиль", "Perfil", "Profil", "Profiel"}},
    {"credits", {"Credits", "Mitwirkende", "Авторы", "Créditos", "Crédits", "Credits"}},
    {"os",
     {"Operating System", "Betriebssystem", "Операционная система", "Sistema operativo",
      "Système d'exploitation", "Besturingssysteem"}},
    {"cpu", {"Processor", "Prozessor", "Процессор", "Procesador", "Processeur", "Processor"}},
    {"gpu", {"Graphics", "Grafik", "Графика", "Gráficos", "Carte graphique", "Grafische kaart"}},
    {"ram", {"Memory", "Arbeitsspeicher", "Память", "Memoria", "Mémoire", "Geheugen"}},
    {"storage", {"Storage", "Speicher", "Накопители", "Almacenamiento", "Stockage", "Opslag"}},
    {"admin", {"Privileges", "Berechtigungen", "Привилегии", "Privilegios", "Privilèges", "Rechten"}},
    {"tweaks_status",
     {"Tweaks loaded", "Geladene Tweaks", "Загружено твиков", "Ajustes cargados", "Réglages chargés",
      "Geladen tweaks"}},
    {"boot",
     {"Uptime", "Betriebszeit", "Время работы", "Tiempo de actividad", "Temps de fonctionnement",
      "Bedrijfstijd"}},
    {"net",
     {"Network adapters", "Netzwerkadapter", "Сетевые адаптеры", "Adaptadores de red", "Cartes réseau",
      "Netwerkadapters"}},
    {"quick_actions",
     {"Quick actions", "Schnellaktionen", "Быстрые действия", "Acciones rápidas", "Actions rapides",
      "Snelle acties"}},
    {"open_tweaks",
     {"Open tweaks", "Tweaks öffnen", "Открыть твики", "Abrir ajustes", "Ouvrir les réglages",
      "Tweaks openen"}},
    {"create_restore",
     {"Create restore point", "Wiederherstellungspunkt erstellen", "Создать точку восстановления",
      "Crear punto de restauración", "Créer un point de restauration", "Herstelpunt maken"}},
    {"refresh", {"Refresh", "Aktualisieren", "Обновить", "Actualizar", "Actualiser", "Vernieuwen"}},
    {"language", {"Language", "Sprache", "Язык", "Idioma", "Langue", "Taal"}},
    {"language_hint",
     {"UI language for labels and messages", "Oberflächensprache für Beschriftungen und Meldungen",
      "Язык интерфейса для надписей и сообщений", "Idioma de la interfaz para etiquetas y mensajes",
      "Langue de l'interface pour les libellés et les messages", "Interfacetaal voor labels en berichten"}},
    {"admin_yes",
     {"Administrator", "Administrator", "Администратор", "Administrador", "Administrateur", "Beheerder"}},
    {"admin_no",
     {"Standard user", "Standardbenutzer", "Обычный пользователь", "Usuario estándar",
      "Utilisateur standard", "Standaardgebruiker"}},
    {"guest", {"Guest", "Gast", "Гость", "Invitado", "Invité", "Gast"}},
    {"not_signed_in",
     {"Not signed in", "Nicht angemeldet", "Вход не выполнен", "No has iniciado sesión", "Non connecté",
      "Niet aangemeld"}},
    {"signed_in", {"Signed in", "Angemeldet", "Вход выполнен", "Sesión iniciada", "Connecté", "Aangemeld"}},
    {"login_title",
     {"TOVIK'S OPTIMIZER", "TOVIK'S OPTIMIZER", "TOVIK'S OPTIMIZER", "TOVIK'S OPTIMIZER",
      "TOVIK'S OPTIMIZER", "TOVIK'S OPTIMIZER"}},
    {"login_subtitle",
     {"Sign in to sync your profile", "Melde dich an, um dein Profil zu synchronisieren",
      "Войдите, чтобы синхронизировать профиль", "Inicia sesión para sincronizar tu perfil",
      "Connectez-vous pour synchroniser votre profil", "Meld je aan om je profiel te synchroniseren"}},
    {"login_email",
     {"E-MAIL / NAME", "E-MAIL / NAME", "ЭЛ. ПОЧТА / ИМЯ", "CORREO / NOMBRE", "E-MAIL / NOM",
      "E-MAIL / NAAM"}},
    {"login_password",
     {"PASSWORD", "PASSWORT", "ПАРОЛЬ", "CONTRASEÑA", "MOT DE PASSE", "WACHTWOORD"}},
    {"login_optional",
     {"Optional for guest", "Optional für Gäste", "Необязательно для гостя", "Opcional para invitados",
      "Facultatif pour les invités", "Optioneel voor gasten"}},
    {"login_sign_in",
     {"Sign in  →", "Anmelden  →", "Войти  →", "Iniciar sesión  →", "Se connecter  →", "Aanmelden  →"}},
    {"login_or", {"OR", "ODER", "ИЛИ", "O", "OU", "OF"}},
    {"login_discord",
     {"  Login with Discord", "  Mit Discord anmelden", "  Войти через Discord", "  Iniciar con Discord",
      "  Connexion avec Discord", "  Inloggen met Discord"}},
    {"login_discord_off",
     {"Discord sign-in is not set up", "Discord-Anmeldung ist nicht eingerichtet", "Вход через Discord не настроен",
      "El inicio con Discord no está configurado", "La connexion Discord n'est pas configurée",
      "Inloggen met Discord is niet ingesteld"}},
    {"login_discord_off_hint",
     {"No Discord client id is set (discord_client_id in config/settings.json).",
      "Es ist keine Discord-Client-ID gesetzt (discord_client_id in config/settings.json).",
      "Не задан идентификатор клиента Discord (discord_client_id в config/settings.json).",
      "No hay un ID de cliente de Discord (discord_client_id en config/settings.json).",
      "Aucun identifiant client Discord n'est défini (discord_client_id dans config/settings.json).",
      "Er is geen Discord-client-id ingesteld (discord_client_id in config/settings.json)."}},
    {"login_guest_q",
     {"Continue without account?", "Ohne Konto fortfahren?", "Продолжить без учётной записи?",
      "¿Continuar sin cuenta?", "Continuer sans compte ?", "Doorgaan zonder account?"}},
    {"login_guest",
     {"Continue as guest", "Als Gast fortfahren", "Продолжить как гость", "Continuar como invitado",
      "Continuer en tant qu'invité", "Doorgaan als gast"}},
    {"login_opening_discord",
     {"Opening Discord in your browser…", "Discord wird im Browser geöffnet…",
      "Открываем Discord в браузере…", "Abriendo Discord en tu navegador…",
      "Ouverture de Discord dans votre navigateur…", "Discord wordt geopend in je browser…"}},
    {"login_welcome",
     {"Welcome, {name}", "Willkommen, {name}", "Добро пожаловать, {name}", "Bienvenido, {name}",
      "Bienvenue, {name}", "Welkom, {name}"}},
    {"login_enter_name",
     {"Enter a name or email to continue.",
      "Gib einen Namen oder eine E-Mail-Adresse ein, um fortzufahren.",
      "Введите имя или адрес эл. почты, чтобы продолжить.",
      "Introduce un nombre o correo electrónico para continuar.",
      "Saisissez un nom ou une adresse e-mail pour continuer.",
      "Voer een naam of e-mailadres in om door te gaan."}},
    {"login_lang_saved",
     {"Language saved", "Sprache gespeichert", "Язык сохранён", "Idioma guardado", "Langue enregistrée",
      "Taal opgeslagen"}},
    {"login_prev",
     {"Previously signed in as {name}", "Zuvor angemeldet als {name}", "Ранее вы входили как {name}",
      "Sesión iniciada anteriormente como {name}", "Précédemment connecté en tant que {name}",
      "Eerder aangemeld als {name}"}},
    {"welcome_back",
     {"Welcome back,", "Willkommen zurück,", "С возвращением,", "Bienvenido de nuevo,", "Bon retour,",
      "Welkom terug,"}},
    {"welcome_sub",
     {"Exclusive Windows optimizations for a flawless, high-framerate experience.\n"
      "Every change is reversible.",
      "Exklusive Windows-Optimierungen für ein makelloses Erlebnis mit hoher Bildrate.\n"
      "Jede Änderung lässt sich rückgängig machen.",
      "Эксклюзивные оптимизации Windows для безупречной работы с высокой частотой кадров.\n"
      "Каждое изменение обратимо.",
      "Optimizaciones exclusivas de Windows para una experiencia impecable con altas tasas de fotogramas.\n"
      "Cada cambio es reversible.",
      "Des optimisations Windows exclusives pour une expérience parfaite à haute fréquence d'images.\n"
      "Chaque modification est réversible.",
      "Exclusieve Windows-optimalisaties voor een vlekkeloze ervaring met hoge framerate.\n"
      "Elke wijziging is omkeerbaar."}},
    {"welcome_open",
     {"Open tweaks  →", "Tweaks öffnen  →", "Открыть твики  →", "Abrir ajustes  →",
      "Ouvrir les réglages  →", "Tweaks openen  →"}},
    {"welcome_restore",
     {"Create restore point", "Wiederherstellungspunkt erstellen", "Создать точку восстановления",
      "Crear punto de restauración", "Créer un point de restauration", "Herstelpunt maken"}},
    {"admin_title",
     {"Administrator required", "Administratorrechte erforderlich", "Требуются права администратора",
      "Se requiere administrador", "Administrateur requis", "Beheerder vereist"}},
    {"admin_body",
     {"You are running with standard user rights. Most optimizations change protected system settings "
      "and registry keys that need Administrator access.\n\n"
      "Continue with limited features, or restart elevated so every tweak can apply correctly.",
      "Du arbeitest mit Standardbenutzerrechten. Die meisten Optimierungen ändern geschützte "
      "Systemeinstellungen und Registrierungsschlüssel, für die Administratorzugriff nötig ist.\n\n"
      "Fahre mit eingeschränkten Funktionen fort oder starte mit erhöhten Rechten neu, damit jeder "
      "Tweak korrekt angewendet werden kann.",
      "Вы работаете с правами обычного пользователя. Большинство оптимизаций изменяют защищённые "
      "системные параметры и разделы реестра, для которых нужны права администратора.\n\n"
      "Продолжите с ограниченными возможностями или перезапустите программу с повышенными правами, "
      "чтобы каждый твик применился правильно.",
      "Estás usando derechos de usuario estándar. La mayoría de las optimizaciones cambian ajustes "
      "protegidos del sistema y claves del registro que requieren acceso de administrador.\n\n"
      "Continúa con funciones limitadas o reinicia con privilegios elevados para que todos los ajustes "
      "se apliquen correctamente.",
      "Vous utilisez des droits d'utilisateur standard. La plupart des optimisations modifient des "
      "paramètres système protégés et des clés de registre qui nécessitent un accès administrateur.\n\n"
      "Continuez avec des fonctionnalités limitées, ou redémarrez avec des droits élevés pour que chaque "
      "réglage s'applique correctement.",
      "Je werkt met standaardgebruikersrechten. De meeste optimalisaties wijzigen beveiligde "
      "systeeminstellingen en registersleutels waarvoor beheerderstoegang nodig is.\n\n"
      "Ga door met beperkte functies, of start opnieuw met verhoogde rechten zodat elke tweak correct "
      "kan worden toegepast."}},
    {"admin_continue",
     {"Continue anyway", "Trotzdem fortfahren", "Продолжить всё равно", "Continuar de todos modos",
      "Continuer quand même", "Toch doorgaan"}},
    {"admin_restart",
     {"Restart as Administrator", "Als Administrator neu starten", "Перезапустить от имени администратора",
      "Reiniciar como administrador", "Redémarrer en tant qu'administrateur",
      "Opnieuw starten als beheerder"}},
    {"admin_hint",
     {"The current window will close after you accept the UAC prompt.",
      "Das aktuelle Fenster wird geschlossen, nachdem du die UAC-Abfrage bestätigt hast.",
      "Текущее окно закроется после подтверждения запроса UAC.",
      "La ventana actual se cerrará cuando aceptes el aviso de UAC.",
      "La fenêtre actuelle se fermera après que vous aurez accepté l'invite UAC.",
      "Het huidige venster wordt gesloten nadat je de UAC-prompt hebt geaccepteerd."}},
    {"settings_title",
     {"Settings", "Einstellungen", "Настройки", "Configuración", "Paramètres", "Instellingen"}},
    {"settings_subtitle",
     {"Customize appearance, motion, and behaviour", "Darstellung, Bewegung und Verhalten anpassen",
      "Настройка внешнего вида, анимации и поведения",
      "Personaliza la apariencia, el movimiento y el comportamiento",
      "Personnaliser l'apparence, les animations et le comportement",
      "Pas uiterlijk, beweging en gedrag aan"}},
    {"appearance",
     {"Appearance", "Darstellung", "Внешний вид", "Apariencia", "Apparence", "Uiterlijk"}},
    {"theme", {"Theme", "Design", "Тема", "Tema", "Thème", "Thema"}},
    {"accent_color",
     {"Accent color", "Akzentfarbe", "Акцентный цвет", "Color de acento", "Couleur d'accent",
      "Accentkleur"}},
    {"use_theme_accent",
     {"Use theme default accent when switching themes",
      "Beim Designwechsel die Standard-Akzentfarbe des Designs verwenden",
      "Использовать акцентный цвет темы по умолчанию при смене темы",
      "Usar el color de acento predeterminado del tema al cambiar de tema",
      "Utiliser la couleur d'accent par défaut du thème lors du changement de thème",
      "Standaard accentkleur van het thema gebruiken bij het wisselen van thema"}},
    {"motion",
     {"Motion & effects", "Bewegung & Effekte", "Анимация и эффекты", "Movimiento y efectos",
      "Animations et effets", "Beweging & effecten"}},
    {"enable_animations",
     {"Enable animations", "Animationen aktivieren", "Включить анимацию", "Activar animaciones",
      "Activer les animations", "Animaties inschakelen"}},
    {"anim_intensity",
     {"Animation intensity", "Animationsintensität", "Интенсивность анимации", "Intensidad de animación",
      "Intensité des animations", "Animatie-intensiteit"}},
    {"page_animations",
     {"Page switch animations", "Animationen beim Seitenwechsel", "Анимация смены страниц",
      "Animaciones al cambiar de página", "Animations de changement de page", "Animaties bij paginawissel"}},
    {"hover_effects",
     {"Hover effects on cards & buttons", "Hover-Effekte auf Karten & Schaltflächen",
      "Эффекты наведения на карточки и кнопки", "Efectos al pasar el cursor sobre tarjetas y botones",
      "Effets de survol sur les cartes et les boutons", "Hover-effecten op kaarten & knoppen"}},
    {"smooth_scroll",
     {"Smooth scroll behaviour", "Sanftes Scrollen", "Плавная прокрутка", "Desplazamiento suave",
      "Défilement fluide", "Vloeiend scrollen"}},
    {"rounded_corners",
     {"Rounded corners", "Abgerundete Ecken", "Скруглённые углы", "Esquinas redondeadas", "Coins arrondis",
      "Afgeronde hoeken"}},
    {"glow_effects",
     {"Glow / shadow effects", "Leucht- / Schatteneffekte", "Эффекты свечения / тени",
      "Efectos de brillo / sombra", "Effets de lueur / d'ombre", "Gloed- / schaduweffecten"}},
    {"gradient_bg",
     {"Gradient mesh background", "Hintergrund mit Verlaufsnetz", "Фон с градиентной сеткой",
      "Fondo de malla degradada", "Arrière-plan en maillage dégradé", "Achtergrond met verloopnet"}},
    {"welcome_first",
     {"Welcome,", "Willkommen,", "Добро пожаловать,", "Bienvenido,", "Bienvenue,", "Welkom,"}},
    {"welcome_plain", {"Welcome", "Willkommen", "Добро пожаловать", "Bienvenido", "Bienvenue", "Welkom"}},
    {"welcome_back_plain",
     {"Welcome back", "Willkommen zurück", "С возвращением", "Bienvenido de nuevo", "Bon retour", "Welkom terug"}},
    {"welcome_back_named",
     {"Welcome back, {name}", "Willkommen zurück, {name}", "С возвращением, {name}",
      "Bienvenido de nuevo, {name}", "Bon retour, {name}", "Welkom terug, {name}"}},
    {"wait_message",
     {"Please wait a moment — the interface is loading.\nThis can take a few seconds.",
      "Einen Moment bitte – die Oberfläche wird geladen.\nDas kann einige Sekunden dauern.",
      "Подождите немного — интерфейс загружается.\nЭто может занять несколько секунд.",
      "Espera un momento: la interfaz se está cargando.\nPuede tardar unos segundos.",
      "Veuillez patienter — l'interface se charge.\nCela peut prendre quelques secondes.",
      "Even geduld — de interface wordt geladen.\nDit kan enkele seconden duren."}},
    {"loading_message",
     {"The interface can take a moment to appear.\nLoading system information and tweaks…",
      "Die Oberfläche kann einen Moment brauchen.\nSysteminformationen und Tweaks werden geladen…",
      "Интерфейс может появиться не сразу.\nЗагружаются сведения о системе и твики…",
      "La interfaz puede tardar un momento en aparecer.\nCargando información del sistema y ajustes…",
      "L'interface peut mettre un moment à s'afficher.\nChargement des informations système et des réglages…",
      "Het kan even duren voordat de interface verschijnt.\nSysteeminformatie en tweaks worden geladen…"}},
    {"tweaks_loaded_count",
     {"{count} tweaks loaded", "{count} Tweaks geladen", "Загружено твиков: {count}", "{count} ajustes cargados",
      "{count} réglages chargés", "{count} tweaks geladen"}},
    {"language_restart",
     {"Saved. The new language takes effect at the next start.",
      "Gespeichert. Die neue Sprache gilt ab dem nächsten Start.",
      "Сохранено. Новый язык будет применён при следующем запуске.",
      "Guardado. El nuevo idioma se aplicará en el próximo inicio.",
      "Enregistré. La nouvelle langue s'appliquera au prochain démarrage.",
      "Opgeslagen. De nieuwe taal wordt bij de volgende start actief."}},
    {"host_fact", {"{what} (host)", "{what} (Host)", "{what} (хост)", "{what} (anfitrión)", "{what} (hôte)",
                   "{what} (host)"}},
    {"simulated_badge",
     {"Simulated Windows machine", "Simulierter Windows-Rechner", "Симулированная машина Windows",
      "Máquina Windows simulada", "Machine Windows simulée", "Gesimuleerde Windows-machine"}},
    {"simulated_hint",
     {"No real system is changed: the registry, services and tools are simulated. Memory, drives and network "
      "adapters marked (host) are this computer's own.",
      "Es wird kein echtes System verändert: Registrierung, Dienste und Werkzeuge sind simuliert. Mit (Host) "
      "markierter Speicher, Laufwerke und Netzwerkadapter gehören zu diesem Computer.",
      "Реальная система не изменяется: реестр, службы и инструменты симулируются. Память, диски и сетевые "
      "адаптеры с пометкой (хост) принадлежат этому компьютеру.",
      "No se modifica ningún sistema real: el registro, los servicios y las herramientas son simulados. La "
      "memoria, las unidades y los adaptadores marcados (anfitrión) son de este equipo.",
      "Aucun système réel n'est modifié : le registre, les services et les outils sont simulés. La mémoire, "
      "les disques et les cartes réseau marqués (hôte) sont ceux de cet ordinateur.",
      "Er wordt geen echt systeem gewijzigd: register, services en hulpmiddelen zijn gesimuleerd. Geheugen, "
      "schijven en netwerkadapters gemarkeerd met (host) zijn van deze computer."}},
    // Hardening: how much history is kept, and a start that cannot have its lock.
    {"retention_title",
     {"History and backups", "Verlauf und Sicherungen", "История и резервные копии", "Historial y copias de seguridad",
      "Historique et sauvegardes", "Geschiedenis en back-ups"}},
    {"retention_runs",
     {"Runs kept in the history", "Im Verlauf behaltene Vorgänge", "Сколько запусков хранить в истории",
      "Ejecuciones guardadas en el historial", "Exécutions conservées dans l'historique",
      "Bewaarde uitvoeringen in de geschiedenis"}},
    {"retention_backups",
     {"Backups kept per tweak", "Behaltene Sicherungen je Tweak", "Резервных копий на твик",
      "Copias de seguridad por ajuste", "Sauvegardes conservées par réglage", "Bewaarde back-ups per tweak"}},
    {"retention_days",
     {"Delete history and backups older than", "Verlauf und Sicherungen löschen, die älter sind als",
      "Удалять историю и резервные копии старше", "Eliminar historial y copias con más de",
      "Supprimer l'historique et les sauvegardes de plus de", "Geschiedenis en back-ups verwijderen ouder dan"}},
    {"retention_days_suffix", {" days", " Tage", " дн.", " días", " jours", " dagen"}},
    {"retention_never", {"never", "nie", "никогда", "nunca", "jamais", "nooit"}},
    {"retention_note",
     {"What an applied tweak needs for its restore, and every value's original, is always kept.",
      "Was ein angewendeter Tweak für seine Wiederherstellung braucht, und das Original jedes Werts bleiben immer "
      "erhalten.",
      "То, что нужно применённому твику для восстановления, и исходное значение каждого параметра хранятся всегда.",
      "Lo que un ajuste aplicado necesita para restaurarse y el original de cada valor se conservan siempre.",
      "Ce dont un réglage appliqué a besoin pour être restauré, et l'original de chaque valeur, sont toujours "
      "conservés.",
      "Wat een toegepaste tweak nodig heeft om te herstellen, en het origineel van elke waarde, blijft altijd "
      "bewaard."}},
    {"lock_not_started",
     {"TOVIK'S OPTIMIZER cannot start on this folder: {why}.",
      "TOVIK'S OPTIMIZER kann in diesem Ordner nicht starten: {why}.",
      "TOVIK'S OPTIMIZER не может запуститься в этой папке: {why}.",
      "TOVIK'S OPTIMIZER no puede iniciarse en esta carpeta: {why}.",
      "TOVIK'S OPTIMIZER ne peut pas démarrer dans ce dossier : {why}.",
      "TOVIK'S OPTIMIZER kan niet starten in deze map: {why}."}},
    // Folders the program cannot write, said before the window starts.
    {"data_folder_portable",
     {"TOVIK'S OPTIMIZER cannot write to its folder {folder}. This copy keeps its settings, logs, journal and "
      "backups beside itself ({marker}). Move the whole folder somewhere you can write to, such as your "
      "Documents, or install the program with its MSI package.",
      "TOVIK'S OPTIMIZER kann nicht in seinen Ordner {folder} schreiben. Diese Kopie speichert Einstellungen, "
      "Protokolle, Journal und Sicherungen neben sich ({marker}). Verschieben Sie den ganzen Ordner an einen "
      "Ort, an dem Sie schreiben dürfen, etwa unter Dokumente, oder installieren Sie das Programm mit seinem "
      "MSI-Paket.",
      "TOVIK'S OPTIMIZER не может записывать в свою папку {folder}. Эта копия хранит настройки, журналы, "
      "историю изменений и резервные копии рядом с собой ({marker}). Переместите всю папку туда, где у вас есть "
      "право записи, например в «Документы», или установите программу из её пакета MSI.",
      "TOVIK'S OPTIMIZER no puede escribir en su carpeta {folder}. Esta copia guarda su configuración, "
      "registros, historial y copias de seguridad junto a sí misma ({marker}). Mueva la carpeta completa a un "
      "lugar donde pueda escribir, como Documentos, o instale el programa con su paquete MSI.",
      "TOVIK'S OPTIMIZER ne peut pas écrire dans son dossier {folder}. Cette copie garde ses paramètres, "
      "journaux, historique et sauvegardes à côté d'elle ({marker}). Déplacez le dossier entier à un endroit "
      "où vous pouvez écrire, comme Documents, ou installez le programme avec son paquet MSI.",
      "TOVIK'S OPTIMIZER kan niet schrijven in zijn map {folder}. Deze kopie bewaart instellingen, logboeken, "
      "journaal en back-ups naast zichzelf ({marker}). Verplaats de hele map naar een plek waar u kunt "
      "schrijven, zoals Documenten, of installeer het programma met het MSI-pakket."}},
    {"data_folder_user",
     {"TOVIK'S OPTIMIZER cannot write to your data folder {folder}, which holds your settings and logs. Check "
      "that it is not read-only and that the disk has room, then start the program again.",
      "TOVIK'S OPTIMIZER kann nicht in Ihren Datenordner {folder} schreiben, der Ihre Einstellungen und "
      "Protokolle enthält. Prüfen Sie, ob er schreibgeschützt ist und ob die Festplatte Platz hat, und starten "
      "Sie das Programm dann erneut.",
      "TOVIK'S OPTIMIZER не может записывать в вашу папку данных {folder}, где хранятся ваши настройки и "
      "журналы. Проверьте, что она не только для чтения и что на диске есть место, затем запустите программу "
      "снова.",
      "TOVIK'S OPTIMIZER no puede escribir en su carpeta de datos {folder}, que guarda su configuración y sus "
      "registros. Compruebe que no sea de solo lectura y que el disco tenga espacio, y vuelva a iniciar el "
      "programa.",
      "TOVIK'S OPTIMIZER ne peut pas écrire dans votre dossier de données {folder}, qui contient vos "
      "paramètres et journaux. Vérifiez qu'il n'est pas en lecture seule et que le disque a de la place, puis "
      "relancez le programme.",
      "TOVIK'S OPTIMIZER kan niet schrijven in uw gegevensmap {folder}, met uw instellingen en logboeken. "
      "Controleer of de map niet alleen-lezen is en of de schijf ruimte heeft, en start het programma "
      "opnieuw."}},
    {"data_folder_machine",
     {"TOVIK'S OPTIMIZER cannot write to its shared folder {folder}, which holds the change journal and "
      "backups for every user of this PC. Start the program once as Administrator, which lets every user "
      "write there, or ask your administrator.",
      "TOVIK'S OPTIMIZER kann nicht in seinen gemeinsamen Ordner {folder} schreiben, der Änderungsjournal und "
      "Sicherungen für alle Benutzer dieses PCs enthält. Starten Sie das Programm einmal als Administrator, "
      "damit alle Benutzer dort schreiben dürfen, oder fragen Sie Ihren Administrator.",
      "TOVIK'S OPTIMIZER не может записывать в свою общую папку {folder}, где хранятся история изменений и "
      "резервные копии для всех пользователей этого ПК. Запустите программу один раз от имени администратора, "
      "чтобы все пользователи могли туда записывать, или обратитесь к администратору.",
      "TOVIK'S OPTIMIZER no puede escribir en su carpeta compartida {folder}, que guarda el historial de "
      "cambios y las copias de seguridad de todos los usuarios de este equipo. Inicie el programa una vez como "
      "administrador, lo que permite escribir ahí a todos los usuarios, o consulte a su administrador.",
      "TOVIK'S OPTIMIZER ne peut pas écrire dans son dossier partagé {folder}, qui contient l'historique des "
      "modifications et les sauvegardes de tous les utilisateurs de ce PC. Lancez le programme une fois en "
      "tant qu'administrateur, ce qui permet à chacun d'y écrire, ou demandez à votre administrateur.",
      "TOVIK'S OPTIMIZER kan niet schrijven in zijn gedeelde map {folder}, met het wijzigingsjournaal en de "
      "back-ups van alle gebruikers van deze pc. Start het programma één keer als beheerder, zodat iedere "
      "gebruiker er kan schrijven, of vraag het uw beheerder."}},
    // Keep my tweaks applied (settings card, its answers, the toast after a run of the task).
    {"keep_applied",
     {"Keep my tweaks applied", "Meine Tweaks angewendet halten", "Сохранять мои твики применёнными",
      "Mantener mis ajustes aplicados", "Garder mes réglages appliqués", "Mijn tweaks toegepast houden"}},
    {"keep_applied_hint",
     {"At sign-in and once a day, a scheduled task applies again what Windows has put back. Values you changed "
      "yourself are left and listed in History.",
      "Bei der Anmeldung und einmal täglich wendet eine geplante Aufgabe wieder an, was Windows zurückgesetzt hat. "
      "Werte, die Sie selbst geändert haben, bleiben und stehen im Verlauf.",
      "При входе и раз в день задание планировщика снова применяет то, что Windows вернула назад. Значения, "
      "изменённые вами, остаются и показываются в истории.",
      "Al iniciar sesión y una vez al día, una tarea programada vuelve a aplicar lo que Windows ha restablecido. "
      "Los valores que usted cambió se dejan y aparecen en el historial.",
      "À l'ouverture de session et une fois par jour, une tâche planifiée réapplique ce que Windows a remis. Les "
      "valeurs que vous avez changées vous-même sont laissées et listées dans l'historique.",
      "Bij het aanmelden en eenmaal per dag past een geplande taak opnieuw toe wat Windows heeft teruggezet. "
      "Waarden die u zelf hebt gewijzigd, blijven staan en worden in de geschiedenis getoond."}},
    {"keep_checking",
     {"Asking the Task Scheduler…", "Aufgabenplanung wird gefragt…", "Запрос к планировщику заданий…",
      "Consultando el Programador de tareas…", "Interrogation du Planificateur de tâches…",
      "Taakplanner wordt gevraagd…"}},
    {"keep_is_on",
     {"On: the scheduled task is set.", "Ein: die geplante Aufgabe ist eingerichtet.",
      "Включено: задание планировщика создано.", "Activado: la tarea programada está creada.",
      "Activé : la tâche planifiée est en place.", "Aan: de geplande taak is ingesteld."}},
    {"keep_is_off",
     {"Off: no scheduled task.", "Aus: keine geplante Aufgabe.", "Выключено: задания нет.",
      "Desactivado: no hay tarea programada.", "Désactivé : aucune tâche planifiée.", "Uit: geen geplande taak."}},
    {"keep_failed",
     {"Not changed: {reason}", "Nicht geändert: {reason}", "Не изменено: {reason}", "Sin cambios: {reason}",
      "Rien n'a changé : {reason}", "Niet gewijzigd: {reason}"}},
    {"keep_toast",
     {"Windows had put back {count} settings; they are applied again. See History.",
      "Windows hatte {count} Einstellungen zurückgesetzt; sie sind wieder angewendet. Siehe Verlauf.",
      "Windows вернула назад настроек: {count}; они снова применены. См. историю.",
      "Windows había restablecido {count} ajustes; se han vuelto a aplicar. Vea el historial.",
      "Windows avait remis {count} réglages ; ils sont de nouveau appliqués. Voir l'historique.",
      "Windows had {count} instellingen teruggezet; ze zijn opnieuw toegepast. Zie Geschiedenis."}},
    // Evidence of the tweaks: how we know Windows reads what a tweak writes.
    {"evidence_documented",
     {"Documented", "Dokumentiert", "Задокументировано", "Documentado", "Documenté", "Gedocumenteerd"}},
    {"evidence_community", {"Community", "Community", "Сообщество", "Comunidad", "Communauté", "Community"}},
    {"evidence_no_effect",
     {"No effect here", "Hier wirkungslos", "Здесь не действует", "Sin efecto aquí", "Sans effet ici",
      "Hier zonder effect"}},
    {"evidence_preference_only",
     {"Preference only", "Nur Vorliebe", "Только предпочтение", "Solo preferencia", "Préférence seule",
      "Alleen voorkeur"}},
    {"evidence", {"Evidence", "Nachweis", "Обоснование", "Evidencia", "Preuve", "Onderbouwing"}},
    {"evidence_badge_name",
     {"Evidence: {grade}", "Nachweis: {grade}", "Обоснование: {grade}", "Evidencia: {grade}", "Preuve : {grade}",
      "Onderbouwing: {grade}"}},
    {"evidence_source", {"Source", "Quelle", "Источник", "Fuente", "Source", "Bron"}},
    {"evidence_builds",
     {"Windows versions", "Windows-Versionen", "Версии Windows", "Versiones de Windows", "Versions de Windows",
      "Windows-versies"}},
    {"hide_no_effect",
     {"Hide tweaks with no effect here", "Hier wirkungslose Tweaks ausblenden",
      "Скрыть твики, которые здесь не действуют", "Ocultar ajustes sin efecto aquí",
      "Masquer les réglages sans effet ici", "Tweaks zonder effect hier verbergen"}},
    {"hide_no_effect_tip",
     {"Windows 10/11 ignores these values, or reads them only on old versions.",
      "Windows 10/11 ignoriert diese Werte oder liest sie nur in alten Versionen.",
      "Windows 10/11 игнорирует эти значения или читает их только в старых версиях.",
      "Windows 10/11 ignora estos valores o solo los lee en versiones antiguas.",
      "Windows 10/11 ignore ces valeurs ou ne les lit que dans d'anciennes versions.",
      "Windows 10/11 negeert deze waarden of leest ze alleen in oude versies."}},
    {"quick_optimize_tip",
     {"Applies the Recommended set: tweaks of low risk that Microsoft documents or that are widely used with a "
      "visible result. None needs administrator rights or a restart.",
      "Wendet die empfohlene Auswahl an: Tweaks mit geringem Risiko, die Microsoft dokumentiert oder die verbreitet "
      "sind und sichtbar wirken. Keiner braucht Administratorrechte oder einen Neustart.",
      "Применяет рекомендуемый набор: твики с низким риском, описанные Microsoft или широко используемые с видимым "
      "результатом. Ни один не требует прав администратора или перезагрузки.",
      "Aplica el conjunto recomendado: ajustes de bajo riesgo que Microsoft documenta o que se usan mucho con un "
      "resultado visible. Ninguno necesita derechos de administrador ni reiniciar.",
      "Applique la sélection recommandée : des réglages à faible risque que Microsoft documente ou très répandus au "
      "résultat visible. Aucun ne demande de droits administrateur ni de redémarrage.",
      "Past de aanbevolen set toe: tweaks met weinig risico die Microsoft documenteert of die veel gebruikt worden "
      "met een zichtbaar resultaat. Geen enkele vraagt beheerdersrechten of een herstart."}},
};

// The tables kept in files of their own, beside ROWS.
const QList<const QList<Row> *> &other_tables()
{
    static const QList<const QList<Row> *> tables = {&detail::window_rows(), &detail::page_rows(),
                                                     &detail::tweaks_rows(), &detail::dialog_rows()};
    return tables;
}

QHash<QString, QHash<QString, QString>> buildStrings()
{
    QHash<QString, QHash<QString, QString>> strings;
    for (int lang = 0; lang < LanguageCount; ++lang) {
        QHash<QString, QString> &table = strings[SUPPORTED.at(lang)];
        table.reserve(detail::row_count());
        const auto add = [&table, lang](const Row &row) {
            table.insert(QString::fromUtf8(row.key), QString::fromUtf8(row.text[lang]));
        };
        for (const Row &row : ROWS)
            add(row);
        for (const QList<Row> *rows : other_tables())
            for (const Row &row : *rows)
                add(row);
    }
    return strings;
}

} // namespace

qsizetype detail::row_count()
{
    qsizetype count = qsizetype(std::size(ROWS));
    for (const QList<Row> *rows : other_tables())
        count += rows->size();
    return count;
}

// Defined here, before STRINGS, so that building STRINGS can rely on it.
const QStringList SUPPORTED = {QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("ru"),
                               QStringLiteral("es"), QStringLiteral("fr"), QStringLiteral("nl")};

const QHash<QString, QString> LANG_NAMES = {
    {QStringLiteral("en"), QStringLiteral("English")},
    {QStringLiteral("de"), QStringLiteral("Deutsch")},
    {QStringLiteral("ru"), QString::fromUtf8("Русский")},
    {QStringLiteral("es"), QString::fromUtf8("Español")},
    {QStringLiteral("fr"), QString::fromUtf8("Français")},
    {QStringLiteral("nl"), QStringLiteral("Nederlands")},
};

const QHash<QString, QHash<QString, QString>> STRINGS = buildStrings();

} // namespace i18n
