// Holds a station open in a process of its own: opens the emulated station at
// the path given, prints the result's error name, then keeps the station
// until its standard input ends or it is killed.
#include "engine/station/ballotixstation.h"
#include "support/stationemulator.h"

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s PATH\n", argv[0]);
        return 2;
    }
    StationEmulator bus;
    bus.plug(argv[1]);
    ballotix_timing fast{3000, 2, 3, 2, 10};
    ballotix_timing_set(&fast);

    ballotix_open_desc desc{};
    desc.version = 1;
    desc.type = BALLOTIX_DEVICE_FIRSTGEN_HID;
    strncpy(desc.path, argv[1], sizeof desc.path - 1);
    ballotix_station *station = nullptr;
    const ballotix_status st = ballotix_station_open(&desc, nullptr, nullptr, &station);
    printf("%s\n", ballotix_err_name(st.err));
    fflush(stdout);

    int c;
    while ((c = getchar()) != EOF) {
    }
    ballotix_station_close(station);
    return st.code ? 0 : 1;
}
