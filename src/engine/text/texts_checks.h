// Entry numbers of the added segment kCheckSegment (texts_checks.cpp): the checks of
// programs, stores and projects. Entries keep their numbers once released.
#pragma once

enum CheckText : int {
    kStoreUnreadable = 0,   // the store cannot be read, defaults are used; %1 its name, %2 why
    kStoreLimited = 1,      // values of the store were limited; %1 its name
    kWhyMissing = 2,        // reasons a file cannot be read or written
    kWhyFolder = 3,
    kWhyDanglingLink = 4,
    kWhyLinkLoop = 5,
    kWhyNotRegular = 6,
    kWhyNoAccess = 7,
    kWhyTooLarge = 8,
    kWhyUnreadable = 9,
    kWhyUnwritable = 10,
    kProjectBlocksShort = 11,  // a picture project whose block area is cut short
    kProjectPlotShort = 12,    // a vector project whose plot text ends before its last pen is put away
    kProjectLimited = 13,      // values of a project were limited
    kProjectNothingSound = 14, // a project cut short before anything of it can be read
};

#include <string>

// The entry nText of the segment with %1 and %2 replaced.
std::string CheckNote(int nText, const std::string& str1 = "", const std::string& str2 = "");
