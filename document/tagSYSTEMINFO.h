#pragma once

#include <cstdint>
#include <string>

// The service's system information row, copied into the environment at
// start-up. Its found flag says whether the online service is reachable.
// The two FTP passwords go to the FTP login only: never shown or logged.
struct tagSYSTEMINFO {
    std::string versionText;
    std::string releaseDate;
    int32_t downloadFlag = 0;
    std::string server0Address;
    std::string server0Login;
    std::string server0Password;
    std::string server1Address;
    std::string server1Login;
    std::string server1Password;
    int32_t found = 0;
};
