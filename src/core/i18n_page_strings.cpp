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
    };
    return rows;
}

} // namespace i18n::detail
