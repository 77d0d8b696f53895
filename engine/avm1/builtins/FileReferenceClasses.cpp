// flash.net.FileReference and FileReferenceList: files the user picks in
// the player's dialogs. A movie never names a local file itself: it sees the
// name, size and dates of what the user chose, uploads only that, and a
// download goes only where the user said in a save dialog. The answers come
// after the call that asked, to the object's listeners.
#include "engine/avm1/ArrayObject.h"
#include "engine/avm1/Builtins.h"
#include "engine/avm1/FlashPackage.h"
#include "engine/avm1/FunctionObject.h"
#include "engine/avm1/Loads.h"
#include "engine/avm1/Vm.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace vdn::avm1 {

namespace {

using Delivery = HostServices::Delivery;

class FileReferenceObject : public Object {
public:
    using Object::Object;
    std::optional<ChosenFile> file;
};

Object* allocateFileReference(Vm& vm, Object* prototype) { return vm.heap().make<FileReferenceObject>(prototype); }

FileReferenceObject* fileReferenceOf(Object* self) { return nativeAs<FileReferenceObject>(self); }

void announce(Vm& vm, Object* target, std::string event, std::vector<Value> extra = {})
{
    extra.insert(extra.begin(), Value(target));
    vm.services().queueEvent(target, Delivery::Broadcast, std::move(event), std::move(extra));
}

// The filters of browse(typelist). No argument means every file. Otherwise
// it must be a list of objects, each with a description and an extension of
// its own that are not empty; Flash Player refuses the dialog (false)
// otherwise. A getter that throws counts as missing and its exception is
// forgotten, while one from a value's conversion to text reaches the script
// once browse is done (Vm::throwHeld), and no dialog opens.
std::optional<std::vector<FileFilter>> readFilters(Vm& vm, std::span<const Value> args)
{
    std::vector<FileFilter> filters;
    if (args.empty())
        return filters;
    Object* list = args[0].objectOrNull();
    if (!list)
        return std::nullopt;
    const double length = vm.toNumber(list->get(vm, "length"));
    if (!(length >= 1))
        return std::nullopt;
    // The dialog shows a handful; a longer list is only a way to spin.
    const auto count = static_cast<std::size_t>(std::min(length, 1024.0));
    const auto text = [&](Object* filter, std::string_view name) -> std::optional<std::string> {
        if (!filter->hasOwn(vm, name))
            return std::nullopt;
        const Value value = filter->get(vm, name);
        if (vm.throwHeld()) {
            vm.dropHeldThrow();
            return std::nullopt;
        }
        std::string converted = vm.toString(value);
        if (converted.empty() || vm.throwHeld())
            return std::nullopt;
        return converted;
    };
    for (std::size_t i = 0; i < count; ++i) {
        Object* filter = list->get(vm, std::to_string(i)).objectOrNull();
        if (!filter)
            return std::nullopt;
        auto description = text(filter, "description");
        if (!description)
            return std::nullopt;
        auto extension = text(filter, "extension");
        if (!extension)
            return std::nullopt;
        if (filter->hasOwn(vm, "macType"))
            (void)vm.toString(filter->get(vm, "macType"));
        if (vm.throwHeld())
            return std::nullopt;
        filters.push_back({std::move(*description), std::move(*extension)});
    }
    return filters;
}

std::optional<std::vector<ChosenFile>> openDialog(Vm& vm, const std::vector<FileFilter>& filters, bool multiple)
{
    const auto& dialogs = vm.services().player().fileDialogs;
    return dialogs ? dialogs->open(filters, multiple) : std::nullopt;
}

// Transfers go to web servers only: a movie may not read or write local
// files through them, and Flash Player refuses what is not a full address.
bool transferableUrl(std::string_view url)
{
    for (std::string_view scheme : {"http://", "https://"}) {
        if (url.size() <= scheme.size()
            || !std::equal(scheme.begin(), scheme.end(), url.begin(),
                           [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); }))
            continue;
        // A host must follow.
        return url.substr(scheme.size()).find_first_of("/?#") != 0;
    }
    return false;
}

std::string nameFromUrl(std::string_view url)
{
    url = url.substr(0, url.find_first_of("?#"));
    const std::size_t slash = url.rfind('/');
    return std::string(slash == std::string_view::npos ? url : url.substr(slash + 1));
}

std::string openingError(const std::string& url) { return "Error opening URL '" + url + "'"; }

// --- FileReference ---

Value fileReferenceConstruct(Vm& vm, Object* self, std::span<const Value>)
{
    if (self)
        vm.makeBroadcaster(self);
    return Value(self);
}

Value browse(Vm& vm, Object* self, std::span<const Value> args)
{
    FileReferenceObject* reference = fileReferenceOf(self);
    if (!reference)
        return Value(false);
    const auto filters = readFilters(vm, args);
    if (!filters)
        return Value(false);
    auto chosen = openDialog(vm, *filters, false);
    if (chosen && !chosen->empty()) {
        reference->file = chosen->front();
        announce(vm, reference, "onSelect");
    } else {
        announce(vm, reference, "onCancel");
    }
    return Value(true);
}

void downloadAnswered(Vm& vm, Object* owner, const core::ResourceResponse& response, const std::string& url)
{
    using Outcome = core::ResourceResponse::Outcome;
    FileReferenceObject* reference = fileReferenceOf(owner);
    if (!reference || !reference->file)
        return;
    if (response.outcome == Outcome::HttpError) {
        // The server answered, with an error: Flash Player opens, fails and
        // reports what it got, which is nothing.
        announce(vm, owner, "onOpen");
        vm.services().queueTrace(openingError(url));
        announce(vm, owner, "onIOError");
        announce(vm, owner, "onProgress", {Value(0), Value(0)});
        return;
    }
    if (!response.loaded()) {
        vm.services().queueTrace(openingError(url));
        announce(vm, owner, "onIOError");
        return;
    }
    const auto& dialogs = vm.services().player().fileDialogs;
    const double size = static_cast<double>(response.bytes.size());
    announce(vm, owner, "onOpen");
    if (!dialogs || !dialogs->write(*reference->file, response.bytes)) {
        announce(vm, owner, "onIOError");
        return;
    }
    reference->file->size = size;
    announce(vm, owner, "onProgress", {Value(size), Value(size)});
    announce(vm, owner, "onComplete");
}

Value download(Vm& vm, Object* self, std::span<const Value> args)
{
    FileReferenceObject* reference = fileReferenceOf(self);
    if (!reference || args.empty())
        return Value(false);
    const std::string url = vm.toString(args[0]);
    if (!transferableUrl(url))
        return Value(false);
    const std::string suggested = args.size() > 1 && !args[1].isNullish() ? vm.toString(args[1]) : nameFromUrl(url);
    const auto& dialogs = vm.services().player().fileDialogs;
    auto target = dialogs ? dialogs->save(suggested) : std::nullopt;
    if (!target) {
        announce(vm, reference, "onCancel");
        return Value(true);
    }
    reference->file = std::move(*target);
    announce(vm, reference, "onSelect");
    Loads* loads = vm.host().loads();
    if (!loads) {
        vm.services().queueTrace(openingError(url));
        announce(vm, reference, "onIOError");
        return Value(true);
    }
    core::ResourceRequest request;
    request.url = url;
    loads->start(vm, reference, std::move(request),
                 [url](Vm& vm, Object* owner, const core::ResourceResponse& response) {
                     downloadAnswered(vm, owner, response, url);
                 });
    return Value(true);
}

Value upload(Vm& vm, Object* self, std::span<const Value> args)
{
    FileReferenceObject* reference = fileReferenceOf(self);
    if (!reference || !reference->file || args.empty())
        return Value(false);
    const std::string url = vm.toString(args[0]);
    if (!transferableUrl(url))
        return Value(false);
    const auto& dialogs = vm.services().player().fileDialogs;
    const auto content = dialogs ? dialogs->read(*reference->file) : std::nullopt;
    announce(vm, reference, "onOpen");
    Loads* loads = vm.host().loads();
    if (!content || !loads) {
        announce(vm, reference, "onIOError");
        return Value(true);
    }
    // The file goes as a form's field, by the name the movie gave
    // ("Filedata" by default); nothing else is sent.
    const std::string field = args.size() > 1 && !args[1].isNullish() ? vm.toString(args[1]) : "Filedata";
    const std::string boundary = "----------Veldorine" + std::to_string(content->size());
    core::ResourceRequest request;
    request.url = url;
    request.method = core::ResourceRequest::Method::Post;
    request.contentType = "multipart/form-data; boundary=" + boundary;
    request.body = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"Filename\"\r\n\r\n"
                   + reference->file->name + "\r\n--" + boundary + "\r\nContent-Disposition: form-data; name=\""
                   + field + "\"; filename=\"" + reference->file->name
                   + "\"\r\nContent-Type: application/octet-stream\r\n\r\n"
                   + std::string(content->begin(), content->end()) + "\r\n--" + boundary + "--\r\n";
    const double size = static_cast<double>(content->size());
    loads->start(vm, reference, std::move(request),
                 [size](Vm& vm, Object* owner, const core::ResourceResponse& response) {
                     using Outcome = core::ResourceResponse::Outcome;
                     if (response.outcome == Outcome::HttpError) {
                         announce(vm, owner, "onHTTPError", {Value(response.httpStatus)});
                     } else if (!response.loaded()) {
                         announce(vm, owner, "onIOError");
                     } else {
                         announce(vm, owner, "onProgress", {Value(size), Value(size)});
                         announce(vm, owner, "onComplete");
                     }
                 });
    return Value(true);
}

Value cancel(Vm& vm, Object* self, std::span<const Value>)
{
    if (Loads* loads = vm.host().loads(); loads && self)
        loads->cancel(self);
    return {};
}

// The properties read what the user chose; before that they are undefined.
Value fileName(Vm&, Object* self, std::span<const Value>)
{
    const FileReferenceObject* reference = fileReferenceOf(self);
    return reference && reference->file ? Value(reference->file->name) : Value();
}

Value fileType(Vm&, Object* self, std::span<const Value>)
{
    const FileReferenceObject* reference = fileReferenceOf(self);
    if (!reference || !reference->file)
        return {};
    const std::size_t dot = reference->file->name.rfind('.');
    return dot == std::string::npos ? Value() : Value(reference->file->name.substr(dot));
}

Value fileSize(Vm&, Object* self, std::span<const Value>)
{
    const FileReferenceObject* reference = fileReferenceOf(self);
    return reference && reference->file && !reference->file->localPath.empty() ? Value(reference->file->size)
                                                                                : Value();
}

Value dateValue(Vm& vm, const FileReferenceObject* reference, double ChosenFile::*field)
{
    if (!reference || !reference->file || reference->file->localPath.empty())
        return {};
    FunctionObject* date = asFunction(vm.global()->get(vm, "Date"));
    const Value time((*reference->file).*field);
    return date ? vm.construct(date, std::span<const Value>(&time, 1)) : Value();
}

Value creationDate(Vm& vm, Object* self, std::span<const Value>)
{
    return dateValue(vm, fileReferenceOf(self), &ChosenFile::creationDate);
}

Value modificationDate(Vm& vm, Object* self, std::span<const Value>)
{
    return dateValue(vm, fileReferenceOf(self), &ChosenFile::modificationDate);
}

// The Mac OS creator type, which files on this system do not have.
Value creator(Vm&, Object*, std::span<const Value>) { return {}; }

// --- FileReferenceList ---

Value fileReferenceListConstruct(Vm& vm, Object* self, std::span<const Value>)
{
    if (self)
        vm.makeBroadcaster(self);
    return Value(self);
}

Value browseList(Vm& vm, Object* self, std::span<const Value> args)
{
    if (!self)
        return Value(false);
    const auto filters = readFilters(vm, args);
    if (!filters)
        return Value(false);
    auto chosen = openDialog(vm, *filters, true);
    if (!chosen || chosen->empty()) {
        announce(vm, self, "onCancel");
        return Value(true);
    }
    FunctionObject* fileReference = asFunction(packageClass(vm, "flash.net.FileReference"));
    std::vector<Value> references;
    for (ChosenFile& file : *chosen) {
        Value reference = fileReference ? vm.construct(fileReference, {}) : Value();
        if (FileReferenceObject* object = fileReferenceOf(reference.objectOrNull()))
            object->file = std::move(file);
        references.push_back(reference);
    }
    self->set(vm, "fileList", Value(vm.newArray(std::move(references))));
    announce(vm, self, "onSelect");
    return Value(true);
}

} // namespace

void installFileReferenceClasses(Vm& vm)
{
    Object* prototype = vm.newObject();
    FunctionObject* constructor =
        vm.defineClass("", prototype, &fileReferenceConstruct, nullptr, &allocateFileReference);
    definePackageClass(vm, "flash.net", "FileReference", constructor);
    vm.defineMethod(prototype, "browse", &browse);
    vm.defineMethod(prototype, "download", &download);
    vm.defineMethod(prototype, "upload", &upload);
    vm.defineMethod(prototype, "cancel", &cancel);
    const std::pair<std::string_view, NativeFunction> properties[] = {
        {"creationDate", &creationDate}, {"creator", &creator}, {"modificationDate", &modificationDate},
        {"name", &fileName},             {"size", &fileSize},   {"type", &fileType},
    };
    for (const auto& [name, getter] : properties)
        prototype->defineAccessor(name, vm.newNative(getter), nullptr, PropertyFlag::Hidden);

    Object* listPrototype = vm.newObject();
    definePackageClass(vm, "flash.net", "FileReferenceList",
                       vm.defineClass("", listPrototype, &fileReferenceListConstruct));
    vm.defineMethod(listPrototype, "browse", &browseList);
}

} // namespace vdn::avm1
