#pragma once
// The free-slot row of the schedule: the same label for every slot, its times, the add picture.

#include "valueObjects/Records.h"

#include <QString>

namespace orvanta {

class addtask_itemrenderer {
public:
    addtask_itemrenderer() = delete;

    static constexpr int MIN_HEIGHT = 65;
    static constexpr int ICON_WIDTH = 50;
    static constexpr int ICON_HEIGHT = 50;
    static inline const QString BACKGROUND_COLOR = QStringLiteral("#BAFE90");
    // addIcon at three densities; Qt Quick picks @2x/@3x by the screen.
    static inline const QString ICON_SOURCE = QStringLiteral("qrc:/images/addIcon.png");

    static QString getLabel();
    // "start - end"; "c start" for a slot that runs to the end of the day (no end time).
    static QString getMessage(const OrvantaMobileDoctorService_TaskPatient& entry);
};

}  // namespace orvanta
