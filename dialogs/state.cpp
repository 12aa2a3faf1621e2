/*
 * Holds the one shared dialog record; resetting restores its initial values.
 */
#include "dialogs/dialogs.h"

DialogState dialogState;

void resetDialogState() { dialogState = DialogState{}; }
