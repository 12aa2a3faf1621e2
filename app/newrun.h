#pragma once

// A new run: a new rule and start line by their types, generation 0.
void newRun();
