// Off Windows no action kind can run: the factory there knows no kinds, and
// every element yields no action.
#include "actions/action_factory.h"

void RegisterActionKinds(CActionFactory*) {}
