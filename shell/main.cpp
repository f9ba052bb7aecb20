// Entry point and application factory.
#include "shell/QuorvanFormsApp.h"

wxIMPLEMENT_APP(QuorvanFormsApp);
