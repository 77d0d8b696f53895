#include "engine/core/PassedOverTags.h"

#include "engine/swf/Movie.h"

#include <cstdio>
#include <string>

namespace vdn::core {

void reportPassedOverTags(std::string_view movie, const swf::MovieDefinition& definition)
{
    const std::string name(movie);
    for (const swf::FormatError& problem : definition.problems)
        std::fprintf(stderr, "%s: passed over %s\n", name.c_str(), problem.what());
    if (definition.problemCount > definition.problems.size())
        std::fprintf(stderr, "%s: passed over %zu more broken tags\n", name.c_str(),
                     definition.problemCount - definition.problems.size());
}

} // namespace vdn::core
