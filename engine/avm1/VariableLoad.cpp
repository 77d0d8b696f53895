#include "engine/avm1/VariableLoad.h"

#include "engine/avm1/ClipObject.h"
#include "engine/avm1/DataLoad.h"
#include "engine/avm1/Loads.h"
#include "engine/avm1/UrlEncoding.h"
#include "engine/avm1/UrlPolicy.h"
#include "engine/avm1/Vm.h"
#include "engine/core/MovieClip.h"
#include "engine/core/MovieContext.h"
#include "engine/swf/PlaceObject.h"

namespace vdn::avm1 {

void announceClipData(Vm& vm, Object* target)
{
    auto* clipObject = dynamic_cast<ClipObject*>(target);
    core::MovieClip* clip = clipObject ? clipObject->clip() : nullptr;
    if (clip) {
        if (const swf::ClipActions* actions = clip->clipActions())
            for (const swf::ClipActionRecord& record : actions->records)
                if (record.events & swf::ClipEvent::Data)
                    clip->context().queueActions(*clip, record.actions);
    }
    vm.callMethod(Value(target), "onData", {});
    if (clip)
        clip->context().runQueuedActions();
}

void loadVariables(Vm& vm, Object* target, const std::string& url, UrlRequest::Method method, Object* source)
{
    Loads* loads = vm.host().loads();
    if (!target || !loads || isRefusedUrl(url))
        return;
    core::ResourceRequest request;
    request.url = url;
    request.method = method == UrlRequest::Method::Post ? core::ResourceRequest::Method::Post
                                                        : core::ResourceRequest::Method::Get;
    if (method != UrlRequest::Method::None && source)
        attachForm(request, formOf(vm, source, DisplayObjects::Left));
    loads->start(vm, target, std::move(request), [](Vm& vm, Object* owner, const core::ResourceResponse& response) {
        if (!response.loaded())
            return;
        for (const auto& [name, value] : decodeVariables(textOfLoad(vm, response.bytes)))
            owner->set(vm, name, Value(value));
        announceClipData(vm, owner);
    });
}

} // namespace vdn::avm1
