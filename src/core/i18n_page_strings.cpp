// Texts of the dashboard, settings, network, profile and welcome pages and of
// the window's chrome, one key a row in every language, in the order of
// SUPPORTED (en, de, ru, es, fr, nl). Stored as UTF-8.
#include "core/i18n_rows.h"

namespace i18n::detail {

const QList<Row> &page_rows()
{
    static const QList<Row> rows = {
        {"pages_percent", {"%1 %", "%1 %", "%1 %", "%1 %", "%1 %", "%1%"}},
        {"pages_sign_out_q",
         {"Sign out %1? The next start shows the login screen, and changes made from now on are a guest's.",
          "%1 abmelden? Beim nächsten Start erscheint die Anmeldung, und Änderungen ab jetzt gelten als die eines Gasts.",
          "Выйти из учётной записи %1? При следующем запуске появится экран входа, а изменения с этого момента будут "
          "записаны как изменения гостя.",
          "¿Cerrar la sesión de %1? El próximo inicio muestra la pantalla de acceso y los cambios desde ahora serán de "
          "un invitado.",
          "Déconnecter %1 ? Le prochain démarrage affiche l'écran de connexion, et les modifications faites dès "
          "maintenant seront celles d'un invité.",
          "%1 afmelden? De volgende start toont het aanmeldscherm en wijzigingen vanaf nu zijn die van een gast."}},
        {"pages_creating_restore",
         {"Creating a System Restore point…",
          "Systemwiederherstellungspunkt wird erstellt …",
          "Создание точки восстановления системы…",
          "Creando un punto de restauración del sistema…",
          "Création d'un point de restauration du système…",
          "Systeemherstelpunt wordt gemaakt…"}},
        {"pages_elevation_declined",
         {"The program keeps running without Administrator rights: the UAC prompt was declined or could not be shown.",
          "Das Programm läuft ohne Administratorrechte weiter: Die UAC-Abfrage wurde abgelehnt oder konnte nicht "
          "angezeigt werden.",
          "Программа продолжает работать без прав администратора: запрос UAC отклонён или не был показан.",
          "El programa sigue sin derechos de administrador: se rechazó el aviso de UAC o no se pudo mostrar.",
          "Le programme continue sans droits d'administrateur : l'invite UAC a été refusée ou n'a pas pu s'afficher.",
          "Het programma draait verder zonder beheerdersrechten: de UAC-vraag is geweigerd of kon niet worden "
          "getoond."}},
        // The Information page.
        {"info_sub",
         {"Detailed explanation of every available optimization",
          "Ausführliche Erklärung jeder verfügbaren Optimierung",
          "Подробное объяснение каждой доступной оптимизации",
          "Explicación detallada de cada optimización disponible",
          "Explication détaillée de chaque optimisation disponible",
          "Uitgebreide uitleg van elke beschikbare optimalisatie"}},
        {"info_search",
         {"Search a tweak…", "Tweak suchen …", "Найти твик…", "Buscar un ajuste…", "Rechercher un réglage…",
          "Tweak zoeken…"}},
        {"info_search_name",
         {"Search a tweak", "Tweak suchen", "Найти твик", "Buscar un ajuste", "Rechercher un réglage", "Tweak zoeken"}},
        {"info_picker", {"Tweak", "Tweak", "Твик", "Ajuste", "Réglage", "Tweak"}},
        {"info_what",
         {"What does it do?", "Was bewirkt er?", "Что он делает?", "¿Qué hace?", "Que fait-il ?", "Wat doet het?"}},
        {"info_why",
         {"Why use it?", "Wozu dient er?", "Зачем он нужен?", "¿Para qué usarlo?", "Pourquoi l'utiliser ?",
          "Waarom gebruiken?"}},
        {"info_benefit",
         {"Expected benefit", "Erwarteter Nutzen", "Ожидаемая польза", "Beneficio esperado", "Bénéfice attendu",
          "Verwacht voordeel"}},
        {"info_downside",
         {"Potential downside", "Möglicher Nachteil", "Возможный недостаток", "Posible desventaja",
          "Inconvénient possible", "Mogelijk nadeel"}},
        {"info_modifies",
         {"What does it modify?", "Was ändert er?", "Что он изменяет?", "¿Qué modifica?", "Que modifie-t-il ?",
          "Wat wijzigt het?"}},
        {"info_admin",
         {"Administrator required?", "Administrator erforderlich?", "Нужны права администратора?",
          "¿Requiere administrador?", "Administrateur requis ?", "Beheerder vereist?"}},
        {"info_safe",
         {"Is it safe?", "Ist er sicher?", "Это безопасно?", "¿Es seguro?", "Est-ce sûr ?", "Is het veilig?"}},
        {"info_revert",
         {"Can it be reverted?", "Lässt er sich rückgängig machen?", "Можно ли отменить?", "¿Se puede revertir?",
          "Peut-on l'annuler ?", "Kan het worden teruggedraaid?"}},
        {"info_restart",
         {"Does it require a restart?", "Ist ein Neustart nötig?", "Нужна ли перезагрузка?", "¿Requiere reiniciar?",
          "Faut-il redémarrer ?", "Is een herstart nodig?"}},
        {"info_admin_yes",
         {"Yes — This optimization requires administrator access because Windows restricts modifications to system "
          "settings, services, registry keys, or protected configuration areas.",
          "Ja — Diese Optimierung braucht Administratorrechte, weil Windows Änderungen an Systemeinstellungen, "
          "Diensten, Registrierungsschlüsseln und geschützten Konfigurationsbereichen beschränkt.",
          "Да — этой оптимизации нужны права администратора: Windows ограничивает изменения системных настроек, "
          "служб, разделов реестра и защищённых областей конфигурации.",
          "Sí — Esta optimización requiere acceso de administrador porque Windows restringe los cambios en la "
          "configuración del sistema, los servicios, las claves del registro y las áreas de configuración protegidas.",
          "Oui — Cette optimisation demande des droits d'administrateur, car Windows restreint les modifications des "
          "paramètres système, des services, des clés du registre et des zones de configuration protégées.",
          "Ja — Deze optimalisatie vraagt beheerdersrechten, omdat Windows wijzigingen aan systeeminstellingen, "
          "services, registersleutels en beveiligde configuratiegebieden beperkt."}},
        {"info_admin_no",
         {"No — this change only affects the current user and does not require elevation.",
          "Nein — diese Änderung betrifft nur den aktuellen Benutzer und braucht keine erhöhten Rechte.",
          "Нет — это изменение касается только текущего пользователя и не требует повышения прав.",
          "No — este cambio solo afecta al usuario actual y no requiere elevación.",
          "Non — cette modification ne concerne que l'utilisateur actuel et ne demande pas d'élévation.",
          "Nee — deze wijziging geldt alleen voor de huidige gebruiker en vraagt geen verhoogde rechten."}},
        {"info_safe_text",
         {"This tweak is designed to be non-destructive. It does not delete system files or disable critical security "
          "features. Always create a restore point if you are unsure.",
          "Dieser Tweak ist so gebaut, dass er nichts zerstört. Er löscht keine Systemdateien und schaltet keine "
          "wichtigen Sicherheitsfunktionen ab. Erstelle im Zweifel immer einen Wiederherstellungspunkt.",
          "Этот твик не разрушает систему: он не удаляет системные файлы и не отключает важные функции "
          "безопасности. Если сомневаетесь, создайте точку восстановления.",
          "Este ajuste está pensado para no ser destructivo. No borra archivos del sistema ni desactiva funciones de "
          "seguridad críticas. Si tiene dudas, cree siempre un punto de restauración.",
          "Ce réglage est conçu pour ne rien détruire. Il ne supprime aucun fichier système et ne désactive aucune "
          "fonction de sécurité essentielle. En cas de doute, créez toujours un point de restauration.",
          "Deze tweak is zo gemaakt dat hij niets vernielt. Hij verwijdert geen systeembestanden en schakelt geen "
          "belangrijke beveiligingsfuncties uit. Maak bij twijfel altijd een herstelpunt."}},
        {"info_revert_yes",
         {"Yes — a backup of the original values is created automatically; turn the tweak's switch off on the "
          "Tweaks page to restore them.",
          "Ja — eine Sicherung der ursprünglichen Werte wird automatisch angelegt; schalte den Schalter des Tweaks "
          "auf der Tweaks-Seite aus, um sie wiederherzustellen.",
          "Да — резервная копия исходных значений создаётся автоматически; чтобы вернуть их, выключите "
          "переключатель твика на странице твиков.",
          "Sí — se crea automáticamente una copia de los valores originales; apague el interruptor del ajuste en la "
          "página de ajustes para restaurarlos.",
          "Oui — une sauvegarde des valeurs d'origine est créée automatiquement ; désactivez l'interrupteur du "
          "réglage sur la page des réglages pour les rétablir.",
          "Ja — er wordt automatisch een reservekopie van de oorspronkelijke waarden gemaakt; zet de schakelaar van "
          "de tweak op de Tweaks-pagina uit om ze terug te zetten."}},
        {"info_revert_no",
         {"This tweak is not marked as fully reversible.",
          "Dieser Tweak ist nicht als vollständig umkehrbar gekennzeichnet.",
          "Этот твик не отмечен как полностью обратимый.",
          "Este ajuste no está marcado como totalmente reversible.",
          "Ce réglage n'est pas indiqué comme entièrement réversible.",
          "Deze tweak is niet gemarkeerd als volledig omkeerbaar."}},
        {"info_restart_yes",
         {"Yes — a restart is required for the change to take full effect.",
          "Ja — erst nach einem Neustart wirkt die Änderung vollständig.",
          "Да — изменение полностью вступит в силу после перезагрузки.",
          "Sí — hace falta reiniciar para que el cambio surta todo su efecto.",
          "Oui — un redémarrage est nécessaire pour que la modification prenne pleinement effet.",
          "Ja — een herstart is nodig voordat de wijziging volledig werkt."}},
        {"info_restart_no",
         {"No — the change takes effect without a restart (you may need to restart Explorer or the related app).",
          "Nein — die Änderung wirkt ohne Neustart (eventuell musst du den Explorer oder die betroffene App neu "
          "starten).",
          "Нет — изменение действует без перезагрузки (может понадобиться перезапустить Проводник или "
          "соответствующее приложение).",
          "No — el cambio surte efecto sin reiniciar (puede que tenga que reiniciar el Explorador o la aplicación "
          "afectada).",
          "Non — la modification prend effet sans redémarrage (il peut falloir relancer l'Explorateur ou "
          "l'application concernée).",
          "Nee — de wijziging werkt zonder herstart (mogelijk moet je Verkenner of de betreffende app opnieuw "
          "starten)."}},
        // The window's own messages.
        {"pages_drift",
         {"{count} applied tweak(s) no longer hold.",
          "{count} angewendete(r) Tweak(s) gilt/gelten nicht mehr.",
          "Применённых твиков, которые больше не действуют: {count}.",
          "{count} ajuste(s) aplicado(s) ya no se mantiene(n).",
          "{count} réglage(s) appliqué(s) ne tien(nen)t plus.",
          "{count} toegepaste tweak(s) geldt/gelden niet meer."}},
        // The login page's Discord messages.
        {"pages_login_error",
         {"Login error: ", "Anmeldefehler: ", "Ошибка входа: ", "Error de inicio de sesión: ", "Erreur de connexion : ",
          "Aanmeldfout: "}},
        {"pages_discord_no_id",
         {"Discord Client ID missing. Add it in Settings (or config/settings.json).",
          "Discord-Client-ID fehlt. Trage sie in den Einstellungen (oder in config/settings.json) ein.",
          "Не задан Client ID Discord. Укажите его в настройках (или в config/settings.json).",
          "Falta el Client ID de Discord. Añádalo en Ajustes (o en config/settings.json).",
          "L'identifiant client Discord manque. Ajoutez-le dans les paramètres (ou dans config/settings.json).",
          "Discord-client-ID ontbreekt. Voeg die toe in Instellingen (of in config/settings.json)."}},
        {"pages_discord_failed",
         {"Discord login failed.", "Anmeldung mit Discord fehlgeschlagen.", "Не удалось войти через Discord.",
          "Falló el inicio de sesión con Discord.", "La connexion avec Discord a échoué.",
          "Aanmelden met Discord mislukt."}},
        {"pages_discord_no_user",
         {"No user returned from Discord.", "Discord hat keinen Benutzer geliefert.",
          "Discord не вернул пользователя.", "Discord no devolvió ningún usuario.",
          "Discord n'a renvoyé aucun utilisateur.", "Discord gaf geen gebruiker terug."}},
        // The Network page's presets (the services' names stay as they are).
        {"dns_dhcp_name",
         {"Automatic (DHCP)", "Automatisch (DHCP)", "Автоматически (DHCP)", "Automático (DHCP)", "Automatique (DHCP)",
          "Automatisch (DHCP)"}},
        {"dns_dhcp_desc",
         {"Let your router / ISP assign DNS automatically.",
          "Router bzw. Anbieter weist den DNS automatisch zu.",
          "DNS автоматически назначает роутер или провайдер.",
          "El router o el proveedor asigna el DNS automáticamente.",
          "Le routeur ou le fournisseur attribue le DNS automatiquement.",
          "De router of provider wijst DNS automatisch toe."}},
        {"dns_cloudflare_desc",
         {"Fast, privacy-focused DNS by Cloudflare.",
          "Schneller, datenschutzorientierter DNS von Cloudflare.",
          "Быстрый DNS от Cloudflare с упором на приватность.",
          "DNS rápido y centrado en la privacidad, de Cloudflare.",
          "DNS rapide et respectueux de la vie privée, par Cloudflare.",
          "Snelle, privacygerichte DNS van Cloudflare."}},
        {"dns_google_desc",
         {"Reliable public DNS by Google.", "Zuverlässiger öffentlicher DNS von Google.",
          "Надёжный публичный DNS от Google.", "DNS público y fiable de Google.", "DNS public fiable de Google.",
          "Betrouwbare openbare DNS van Google."}},
        {"dns_quad9_desc",
         {"Security-focused DNS with malware blocking.", "Sicherheitsorientierter DNS, der Schadsoftware blockiert.",
          "DNS с упором на безопасность и блокировкой вредоносных сайтов.",
          "DNS centrado en la seguridad que bloquea el malware.",
          "DNS axé sur la sécurité, qui bloque les logiciels malveillants.",
          "Op veiligheid gerichte DNS die malware blokkeert."}},
        {"dns_adguard_desc",
         {"DNS with ad & tracker filtering.", "DNS, der Werbung und Tracker filtert.",
          "DNS с фильтрацией рекламы и трекеров.", "DNS que filtra anuncios y rastreadores.",
          "DNS qui filtre les publicités et les traqueurs.", "DNS die advertenties en trackers filtert."}},
        {"dns_opendns_desc",
         {"Cisco OpenDNS public resolvers.", "Öffentliche Resolver von Cisco OpenDNS.",
          "Публичные DNS-серверы Cisco OpenDNS.", "Resolvedores públicos de Cisco OpenDNS.",
          "Résolveurs publics Cisco OpenDNS.", "Openbare resolvers van Cisco OpenDNS."}},
    };
    return rows;
}

} // namespace i18n::detail
