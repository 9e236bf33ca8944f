/*
 * Passes the command line to QvxPlayerMain and returns its status.
 */
#include "player/qvx_play/qvx_player.h"

int main(int argc, char** argv) { return QvxPlayerMain(argc, argv); }
