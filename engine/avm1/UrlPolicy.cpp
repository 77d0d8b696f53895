#include "engine/avm1/UrlPolicy.h"

#include "engine/avm1/CaseInsensitive.h"
#include "engine/avm1/Vm.h"

#include <array>

namespace vdn::avm1 {

namespace {

std::string_view trimmed(std::string_view url)
{
    while (!url.empty() && static_cast<unsigned char>(url.front()) <= ' ')
        url.remove_prefix(1);
    return url;
}

} // namespace

bool isRefusedUrl(std::string_view url)
{
    static constexpr std::array<std::string_view, 3> refused{"javascript:", "vbscript:", "file:"};
    url = trimmed(url);
    for (std::string_view scheme : refused)
        if (startsWithIgnoringCase(url, scheme))
            return true;
    return false;
}

void requestUrl(Vm& vm, std::string_view url, std::string_view target, UrlRequest::Method method,
                UrlTargetKind kind)
{
    if (startsWithIgnoringCase(url, "fscommand:")) {
        vm.host().fscommand(url.substr(10), target);
        return;
    }
    if (isRefusedUrl(url)) {
        vm.host().diagnostic("refused to open " + std::string(trimmed(url).substr(0, 40)));
        return;
    }
    UrlRequest request;
    request.url = std::string(url);
    request.target = std::string(target);
    request.method = method;
    if (kind == UrlTargetKind::Variables)
        request.kind = UrlRequest::Kind::LoadVariables;
    else if (kind == UrlTargetKind::Clip || startsWithIgnoringCase(target, "_level"))
        request.kind = UrlRequest::Kind::LoadMovie;
    else
        request.kind = UrlRequest::Kind::Open;
    vm.host().requestUrl(request);
}

} // namespace vdn::avm1
