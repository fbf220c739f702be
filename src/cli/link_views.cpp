/*
 * Builds the two status texts that ProgressBar redraws in place.
 */
#include "cli/link_views.h"

#include <algorithm>

namespace tr8::cli {

std::string RenderProgress(std::string_view label, std::size_t done, std::size_t total) {
    // Capping `done` keeps the percentage at 100 or below; division rounds down, so 50 of 120
    // shows 41 %.
    return std::string(label) + ' ' + Bar(done, total, 40) + ' ' +
           std::to_string(std::min(done, total) * 100 / total) + " %";
}

std::string RenderWaiting(std::int64_t seconds) {
    return "  attente : " + std::to_string(seconds) + " s";
}

}  // namespace tr8::cli
