#include "player/PlayerBuild.h"
#include "player/PlayerProgram.h"

int main(int argc, char* argv[]) { return vdn::runWindowedPlayer(argc, argv, vdn::toolWindowPlayerBuild()); }
