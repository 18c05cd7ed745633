#pragma once

// The roster source of a course (the CMS setting), by its stored number.
// Angel rosters are read but Angel has no client.
enum LMSType : unsigned {
    LMSGeneral = 1,
    LMSBlackboard = 2,
    LMSD2L = 3,
    LMSCanvas = 4,
    LMSMoodle = 5,
    LMSSakai = 6,
    LMSAngel = 7,
};
