// Every member of the folders' services.h tables, as memberscan read them, with what its comment
// says about who provides it and whether it is set now.
#pragma once

#include <string>
#include <vector>

struct SERVICEmember {
    std::string folder;  // the folder whose services.h holds the table
    std::string path;    // Table.member.member
    std::string marker;  // "From x/", "Later from x/", "Tests only" or "Unplaced"
    bool set = false;
};

// Read when called: call it after the providers ran.
std::vector<SERVICEmember> SERVICEmembers();
