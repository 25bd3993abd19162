// The environment variables that zel changes for one run of ZEL.
#pragma once

#include <map>
#include <string>

// TEMP is the runner's private temporary folder. SOURCE_DATE_EPOCH, when the user has not set
// it, is the newest entry time of the input package, so that ZEL stamps the entries it makes
// with a time of the input and one input gives the same package bytes on every machine and day;
// a user's value is left for ZEL to inherit as it is. An input whose times cannot be read gets
// none (ZEL then says what is wrong with it).
std::map<std::string, std::string> RunVariables(const std::string& temp, const std::string& input);
