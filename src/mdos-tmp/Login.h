#pragma once
// `mdos --login`: a host login (ssh, a serial line) as a station of the
// machine, usable as a login shell or as sshd's ForceCommand.

namespace tmp {

// Opens the host's shared machine (MDOS_MACHINE, else the system one),
// takes a free station of its login pool for the calling Linux user, sets
// the user's DOS identity and temporary directory, runs the machine's
// menu batch and gives the station back. Returns the exit status: the
// batch's, or 1 for a refused login, 3 when no station can be had.
int RunLogin();

}  // namespace tmp
