#pragma once
// The OBD pages' pictures, drawn once at run time into one named store as
// the other pages' pictures are: the advanced/standard arrows (the sensor
// page's names), the OBD connector and the bar stacks' load cursor.
#include "gui/PictureStore.h"

namespace obd {

// "PIC_RIGHT", "PIC_LEFT", "IMG_OBD", "PIC_CURSORE".
const gui::PictureStore& ImmaginiObd();

}  // namespace obd
