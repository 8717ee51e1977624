#include "support/machine_snapshot.h"

#include "platform/registry_backend.h"
#include "platform/simulated/simulated_system.h"

#include <QSqlQuery>
#include <QSqlRecord>

QStringList machine_snapshot()
{
    static const char *const queries[] = {
        "SELECT 'reg', hive, key_fold, name_fold, type, quote(data) FROM registry_values ORDER BY 2, 3, 4",
        "SELECT 'svc', * FROM sys_services ORDER BY name",
        "SELECT 'power', * FROM sys_power_schemes ORDER BY guid",
        "SELECT 'task', * FROM sys_scheduled_tasks ORDER BY path, name",
        "SELECT 'state', * FROM sys_state WHERE key NOT IN ('evaluated_code') ORDER BY key",
    };
    // The first use fills a new machine from its seeds.
    platform::registry().key_exists(QStringLiteral("HKLM"), QStringLiteral("SOFTWARE"));
    QStringList rows;
    QSqlQuery q(platform::sim::SimulatedSystem::database());
    for (const char *sql : queries) {
        if (!q.exec(QString::fromLatin1(sql))) {
            rows.append(QStringLiteral("query failed: ") + QString::fromLatin1(sql));
            continue;
        }
        while (q.next()) {
            QStringList fields;
            for (int i = 0; i < q.record().count(); ++i)
                fields.append(q.value(i).toString());
            rows.append(fields.join(u'|'));
        }
    }
    return rows;
}
