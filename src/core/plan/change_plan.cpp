#include "core/plan/change_plan.h"

bool PlannedValue::changes() const
{
    return !now || now->type != then.type || now->data != then.data;
}

int TweakPlan::change_count() const
{
    int count = int(scripts.size());
    for (const PlannedValue &value : values)
        count += value.changes() ? 1 : 0;
    for (const PlannedService &service : services)
        count += service.changes() ? 1 : 0;
    return count;
}

int ChangePlan::change_count() const
{
    int count = 0;
    for (const TweakPlan &tweak : tweaks)
        count += tweak.change_count();
    return count;
}
