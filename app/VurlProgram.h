#pragma once
// How the kit presents Vurl: its names, icon, load panel and the ways to force a display.

#include "kit/support/ProgramInfo.h"

kit::ProgramInfo VurlProgram();
