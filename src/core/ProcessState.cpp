#include "ProcessState.h"

#include "LoggedUser.h"
#include "configurations/ConstantSettings.h"
#include "services/ipClass.h"
#include "statics/AppVersion.h"
#include "statics/ProtectedStore.h"
#include "statics/Setting.h"
#include "statics/SettingState.h"
#include "statics/ShowDate.h"
#include "statics/Task.h"
#include "views/addtask/primary/PrimaryTask.h"
#include "views/createpatientcardview/Patient.h"

namespace orvanta {

void resetProcessState()
{
    LoggedUser::resetForTests();
    ShowDate::resetForTests();
    Task::resetForTests();
    PrimaryTask::resetForTests();
    Patient::resetForTests();
    SettingState::resetForTests();
    AppVersion::resetForTests();
    Setting::resetForTests();
    ProtectedStore::resetForTests();
    ipClass::resetForTests();
    ConstantSettings::resetForTests();
}

}  // namespace orvanta
