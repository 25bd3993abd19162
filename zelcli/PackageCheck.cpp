// Finds what a package would lose or get wrong in the conversion, step by step as the converter
// reads and converts it.
#include "PackageCheck.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>

#include "ImageCheck.h"
#include "LayoutChoice.h"
#include "ModelList.h"
#include "NearMiss.h"
#include "PackageLayout.h"
#include "SchemeLineCheck.h"
#include "SpcElementRecorder.h"
#include "input/ArchiveExtractor.h"
#include "input/InputTheme.h"
#include "package/DescriptorTables.h"
#include "platform/BoundedFile.h"
#include "platform/EntryName.h"
#include "platform/FileSystem.h"
#include "platform/HostPath.h"
#include "platform/TextCodec.h"
#include "resources/ConvTagTable.h"
#include "resources/ResourceKind.h"
#include "resources/ResourcePlan.h"
#include "script/OutputTheme.h"
#include "theme/Failure.h"
#include "theme/ThemeResource.h"
#include "theme/WorkTree.h"

namespace {

constexpr std::string_view kDescriptionFile = "config.spc";
// Images are read whole to be decoded; one larger than this is no image of a handset theme,
// and is not read.
constexpr size_t kMaxImageFileBytes = 64u << 20;
// The skin scheme is read as the converter reads it, up to its limit.
constexpr size_t kMaxSchemeBytes = 1u << 20;
// The content keys whose images fill the whole screen and are wrong far smaller than it.
constexpr std::string_view kScreenFillingKeys[] = {"Idle_Wallpaper", "screensaver_image"};

// Built up piece by piece: g++ 12 at -O3 warns wrongly (-Wrestrict) about literal + string.
std::string Quoted(std::string_view text) {
  std::string quoted(1, '"');
  quoted += text;
  quoted += '"';
  return quoted;
}

// "(ID KEY)" of the converter's failure, as zel writes it after a message.
std::string IdAndKey(Failure failure) {
  const FailureRow& row = RowOf(failure);
  std::string text = "(" + std::to_string(row.id);
  text += ' ';
  text += row.key;
  return text + ")";
}

// A label as a person may have meant it: lower case, without trailing colons and spaces.
std::string LooseLabel(std::string_view label) {
  // Serves only to suggest a spelling, as the real comparison is exact. " TITLE : " becomes
  // "title", because the loop takes off colons and spaces in whatever mixture they end the label.
  std::string loose = TextCodec::AsciiLower(label);
  while (!loose.empty() && (loose.back() == ':' || loose.back() == ' ')) loose.pop_back();
  size_t first = loose.find_first_not_of(' ');
  // After the loop, nothing is found only when the string is empty, and substr would throw for
  // npos.
  return first == std::string::npos ? "" : loose.substr(first);
}

// Every file below the folder, as paths relative to it with '/' between folders.
void ListFiles(const std::string& folder, const std::string& prefix,
               std::vector<std::string>& files) {
  auto entries = FileSystem::ListFolder(folder);
  // A folder that cannot be listed adds no files and does not stop the walk of the others.
  if (!entries) return;
  for (const FileSystem::FolderEntry& entry : *entries) {
    // Top-level names get no leading slash, so the paths have the form "images/bg.png" and can be
    // looked up among the declared files.
    std::string relative = prefix.empty() ? entry.name : prefix + "/" + entry.name;
    if (entry.type == FileSystem::EntryType::Folder)
      ListFiles(HostPath::Join(folder, entry.name), relative, files);
    else
      files.push_back(relative);
  }
}

// Removes the folder on every way out.
struct CRemovedOnExit {
  std::string path;
  ~CRemovedOnExit() {
    if (!path.empty()) FileSystem::RemoveTree(path);
  }
};

// The steps of one check, over what the converter reads of the package.
class CCheckRun {
 public:
  CCheckRun(const CInputTheme& theme, const std::vector<SpcElement>& elements,
            const CConvTagTable* tags, const std::vector<std::string>& files,
            const CScreenLayout* layout)
      : m_theme(theme), m_elements(elements), m_tags(tags), m_files(files), m_layout(layout) {
    MatchResourceElements();
  }

  std::vector<Finding> Run() {
    CheckSwappedAttributes();
    CheckLabels();
    CheckFileBaseName();
    CheckThemeType();
    CheckResourcesOutsideThePackage();
    CheckResources();
    CheckDuplicateKeys();
    CheckSchemeLines();
    if (m_tags) {
      CheckTagKeys();
    }
    CheckUnusedFiles();
    std::stable_sort(m_findings.begin(), m_findings.end(), [](const Finding& a, const Finding& b) {
      return RowOf(a.kind).severity < RowOf(b.kind).severity;
    });
    return std::move(m_findings);
  }

 private:
  // A finding about a file of the package, at no line of it.
  void Add(FindingKind kind, std::string subject, std::string text, std::string file = {},
           std::string hint = {}) {
    m_findings.push_back(Finding{kind, std::move(subject), std::move(text), std::move(file), 0, 0,
                                 std::move(hint)});
  }
  // A finding at an element of the description file; without one, about the file alone.
  void AddAt(const SpcElement* element, FindingKind kind, std::string subject, std::string text,
             std::string hint = {}) {
    Finding finding{kind, std::move(subject), std::move(text), std::string(kDescriptionFile),
                    0, 0, std::move(hint)};
    if (element) {
      finding.line = element->line;
      finding.column = element->column;
    }
    m_findings.push_back(std::move(finding));
  }

  // The reader declares the resources in document order, so the n-th element that declared
  // one declared the n-th resource.
  void MatchResourceElements() {
    for (const SpcElement& element : m_elements) {
      if (element.declaresResource) m_resourceElements.push_back(&element);
    }
  }
  const SpcElement* ElementOf(int32_t resource) const {
    return resource >= 0 && static_cast<size_t>(resource) < m_resourceElements.size()
               ? m_resourceElements[resource]
               : nullptr;
  }

  // The last element that sets the property through the label, which is the one that counts.
  const SpcElement* LabelElement(std::string_view label) const {
    const SpcElement* found = nullptr;
    for (const SpcElement& element : m_elements) {
      if ((element.name == "txt" || element.name == "url") && element.values.size() >= 2 &&
          element.values[0] == label)
        found = &element;
    }
    return found;
  }
  // The first "set" element of the name, which is the one that counts.
  const SpcElement* SettingElement(std::string_view name) const {
    for (const SpcElement& element : m_elements) {
      if (element.name == "set" && element.values.size() >= 2 && element.values[0] == name)
        return &element;
    }
    return nullptr;
  }

  bool IsKnownKey(const std::string& key) const {
    if (FixedResourceKind(key)) return true;
    return m_tags && m_tags->CountTags(key) > 0 && !CConvTagTable::ColorNumberOf(key);
  }
  std::vector<std::string> KnownKeys() const {
    std::vector<std::string> keys;
    for (const auto& [known, kind] : FixedResourceKeys())
      if (kind != Unconverted) keys.emplace_back(known);
    if (m_tags)
      for (const auto& [known, tag] : m_tags->Entries())
        if (!CConvTagTable::ColorNumberOf(known) &&
            std::find(keys.begin(), keys.end(), known) == keys.end())
          keys.push_back(known);
    return keys;
  }
  bool IsPackageFile(const std::string& file) const {
    return std::find(m_files.begin(), m_files.end(), EntryName::Normalized(file)) != m_files.end();
  }

  // Values are taken by position, so an element written with its attributes in the other order
  // declares the file as a key, a text as a label or a value as a setting name. Either the
  // attribute names say so, or the values are known only the other way round.
  void CheckSwappedAttributes() {
    std::vector<std::string_view> labels = CSpcReader::Labels();
    auto isLabel = [&](const std::string& v) {
      return std::find(labels.begin(), labels.end(), v) != labels.end();
    };
    for (const SpcElement& element : m_elements) {
      if (element.values.size() < 2) continue;
      const std::string& first = element.values[0];
      const std::string& second = element.values[1];
      auto named = [&](std::string_view a, std::string_view b) {
        return element.names.size() >= 2 && TextCodec::AsciiLower(element.names[0]) == a &&
               TextCodec::AsciiLower(element.names[1]) == b;
      };
      std::string what;
      if (element.name == "res" && !IsKnownKey(first) &&
          (named("file", "key") || (IsKnownKey(second) && IsPackageFile(first))))
        what = "the file " + first + " is taken as the key and the key " + second +
               " as the file, so the file is left out";
      else if ((element.name == "txt" || element.name == "url") && !isLabel(first) &&
               (isLabel(second) || named("text", "label") || named("value", "label")))
        what = "the text " + first + " is taken as the label, so the text is ignored";
      else if (element.name == "set" && first != "theme_type" &&
               (second == "theme_type" || named("value", "name")))
        what = "the value " + first + " is taken as the setting's name, so the setting " +
               second + " is not set";
      if (what.empty()) continue;
      m_swapped.insert(&element);
      AddAt(&element, FindingKind::SwappedAttributes, element.name,
            "values are taken by position, not by attribute name: " + what,
            "write the " + std::string(element.name == "res"   ? "key"
                                       : element.name == "set" ? "name"
                                                               : "label") +
                " first");
    }
  }

  void CheckLabels() {
    std::vector<std::string_view> labels = CSpcReader::Labels();
    std::vector<std::string> known(labels.begin(), labels.end());
    for (const SpcElement& element : m_elements) {
      if ((element.name != "txt" && element.name != "url") || element.values.size() < 2) continue;
      if (m_swapped.count(&element)) continue;
      const std::string& label = element.values[0];
      if (std::find(labels.begin(), labels.end(), label) != labels.end()) continue;
      std::string text = "the reader knows no such label, so the text " +
                         Quoted(element.values[1]) + " is ignored";
      std::string hint;
      for (std::string_view meant : labels) {
        if (LooseLabel(meant) == LooseLabel(label)) hint = "write " + Quoted(meant);
      }
      if (hint.empty()) hint = NearMiss::DidYouMean(label, known);
      AddAt(&element, FindingKind::UnknownLabel, label, text, hint);
    }
  }

  void CheckFileBaseName() {
    COutputTheme output;
    output.SetTitle(m_theme.GetTitle());
    if (!output.GetFileBaseName().empty()) return;
    std::string why = m_theme.GetTitle().empty()
                          ? "the package has no title (a \"txt\" element with the label \"Title:\")"
                          : "the title " + Quoted(m_theme.GetTitle()) +
                                " holds no character that a file name keeps";
    AddAt(LabelElement("Title:"), FindingKind::NoFileBaseName, "Title:",
          why + ", so the compiled skin is named \"-skin.bar\" and file names lose their stem");
  }

  void CheckThemeType() {
    m_themeType = m_theme.GetSetting("theme_type");
    if (m_themeType == "standard" || m_themeType == "normal") return;
    std::string hint = NearMiss::DidYouMean(m_themeType, {"normal", "standard"});
    AddAt(SettingElement("theme_type"), FindingKind::UnknownThemeType, "theme_type",
          (m_themeType.empty() ? std::string("no \"theme_type\" setting")
                               : "the theme type " + Quoted(m_themeType) + " is not known") +
              ": write \"normal\" (a user theme) or \"standard\" (the system theme); without "
              "one, content files are named without a prefix (\"-wallpaper.png\")",
          hint);
  }

  // A "res" element with its two values that the reader declared nothing for names a file
  // outside the package.
  void CheckResourcesOutsideThePackage() {
    for (const SpcElement& element : m_elements) {
      if (element.name != "res" || element.values.size() < 2 || element.declaresResource) continue;
      const std::string& file = element.values[1];
      AddAt(&element, FindingKind::IgnoredResource, element.values[0],
            "the file " + Quoted(file) + " lies outside the package, so nothing is declared");
    }
  }

  // A fixed key or a tag key spelled like the key but for letter case.
  std::optional<std::string> KnownKeyInOtherCase(const std::string& key) const {
    // For "idle_wallpaper" this finds "Idle_Wallpaper". Fixed keys of kind Unconverted are passed
    // over, as changing the case to one of those would still leave the file out.
    std::string lower = TextCodec::AsciiLower(key);
    for (const auto& [known, kind] : FixedResourceKeys()) {
      if (kind != Unconverted && known != key && TextCodec::AsciiLower(known) == lower)
        return std::string(known);
    }
    if (!m_tags) return std::nullopt;
    for (const auto& [known, tag] : m_tags->Entries()) {
      if (known != key && TextCodec::AsciiLower(known) == lower) return known;
    }
    return std::nullopt;
  }

  void CheckResources() {
    COutputTheme output;
    output.SetTitle(m_theme.GetTitle());
    output.SetThemeKind(m_themeType);
    const CConvTagTable noTags;
    const std::vector<ResourcePlan::PlannedResource> plan =
        ResourcePlan::Plan(ResourcePlan::InputResourcesOf(m_theme), m_tags ? *m_tags : noTags);
    m_plan = plan;
    std::vector<FinalPlace> places;
    for (int32_t i = 0; i < m_theme.m_resourceCount; ++i) {
      const CThemeResource* resource = m_theme.GetResource(i);
      if (resource == nullptr) continue;
      std::string key = resource->GetKey();
      std::string file = resource->GetRelativePath();
      m_declared.insert(EntryName::Normalized(file));
      const ResourcePlan::PlannedResource& planned = plan[i];
      const SpcElement* element = ElementOf(i);
      if (planned.kind == Unconverted) {
        // Without a tag file no key can be judged, and the conversion fails anyway.
        if (m_tags && !m_swapped.count(element)) ReportUnconverted(element, key, file);
        continue;
      }
      if (!planned.folder) continue;
      if (!FileSystem::IsRegularFile(resource->GetPath())) {
        AddAt(element, FindingKind::MissingFile, file,
              "the key " + key + " names a file the package lacks: the conversion fails " +
                  IdAndKey(Failure::ResourceNotCopied),
              NearMiss::DidYouMean(EntryName::Normalized(file), m_files));
        continue;
      }
      CheckContent(i, *resource, planned, element);
      // A skin image keeps its staged name, which no other file shares, inside the compiled
      // skin; only the final names of content files can meet.
      if (!GetsDescriptor(planned.kind)) continue;
      ResourceDescriptorValues values =
          DescribeResource(planned.kind, planned.stagedName, output.GetThemeKind(),
                           output.GetTitle(), output.GetFileBaseName());
      if (values.mimeType.empty())
        AddAt(element, FindingKind::ExtensionNotInTable, file,
              "the extension " + Quoted(values.extension) +
                  " is not in the MIME table, so the file gets an empty MIME type and the handset "
                  "may not show or play it");
      places.push_back({key, file, resource->GetPath(), values.contentFileName, values.uri, i});
    }
    CheckFinalNames(places);
  }

  // The bytes of a staged file: not empty, and an image that a handset can show where it goes.
  void CheckContent(int32_t index, const CThemeResource& resource,
                    const ResourcePlan::PlannedResource& planned, const SpcElement* element) {
    const std::string file = resource.GetRelativePath();
    if (!m_checkedFiles.insert(resource.GetPath()).second) return;
    if (std::optional<std::string> none = BoundedFile::ReadAll(resource.GetPath(), 0)) {
      AddAt(element, FindingKind::EmptyFile, file,
            "the file of key " + resource.GetKey() +
                " holds no byte: it reaches the output as a file that shows or plays nothing",
            "add the file's content");
      return;
    }
    const bool skinImage = planned.kind == SkinImage;
    if (!skinImage && ImageCheck::FormatOfName(file).empty()) {
      // A content file that no name marks as an image is judged by its first bytes alone.
      std::optional<std::string> head = BoundedFile::ReadAll(resource.GetPath(), kMaxImageFileBytes);
      if (!head || ImageCheck::FormatOfBytes(*head).empty()) return;
    }
    std::optional<std::string> bytes = BoundedFile::ReadAll(resource.GetPath(), kMaxImageFileBytes);
    if (!bytes) return;
    ImageCheck::Image image;
    image.key = resource.GetKey();
    image.file = file;
    image.bytes = *bytes;
    image.skinImage = skinImage;
    image.place = PlaceOf(resource.GetKey(), skinImage);
    image.mayBeSmall = skinImage || std::find(std::begin(kScreenFillingKeys),
                                              std::end(kScreenFillingKeys),
                                              resource.GetKey()) != std::end(kScreenFillingKeys);
    for (Finding& finding : ImageCheck::Check(image)) {
      if (element) {
        finding.file = std::string(kDescriptionFile);
        finding.line = element->line;
        finding.column = element->column;
      }
      m_findings.push_back(std::move(finding));
    }
    (void)index;
  }

  // A skin image fills the fields its key's tags name; the largest of them that the model's
  // layout draws is its place. Content, and a skin image of no field the layout draws, fill the
  // screen.
  std::optional<ImageCheck::Place> PlaceOf(const std::string& key, bool skinImage) const {
    if (m_layout == nullptr) return std::nullopt;
    ImageCheck::Place screen{m_layout->Width(), m_layout->Height(),
                             "the " + std::to_string(m_layout->Width()) + " x " +
                                 std::to_string(m_layout->Height()) + " screen"};
    if (!skinImage || m_tags == nullptr) return screen;
    std::optional<ImageCheck::Place> largest;
    for (const auto& [tagKey, tag] : m_tags->Entries()) {
      if (tagKey != key) continue;
      constexpr std::string_view kImageMarker = ".Image";
      std::string field = tag.ends_with(kImageMarker) ? tag.substr(0, tag.size() - kImageMarker.size())
                                                      : tag;
      for (const CScreenLayout::Screen& layoutScreen : m_layout->Screens()) {
        for (const CScreenLayout::Item& item : layoutScreen.items) {
          if (item.kind != CScreenLayout::ItemKind::Image || item.field != field) continue;
          int64_t area = int64_t{item.rect.width} * item.rect.height;
          if (largest && area <= int64_t{largest->width} * largest->height) continue;
          largest = ImageCheck::Place{item.rect.width, item.rect.height,
                                      "the field " + field + " (" + std::to_string(item.rect.width) +
                                          " x " + std::to_string(item.rect.height) + ")"};
        }
      }
    }
    return largest ? largest : screen;
  }

  // One key twice with two files: for a skin image the script names the later file in every
  // place, for the skin scheme the first ".col" is read; content keys meet in their final
  // names, which the final-name check judges.
  void CheckDuplicateKeys() {
    std::map<std::string, std::vector<int32_t>> byKey;
    for (int32_t i = 0; i < m_theme.m_resourceCount && static_cast<size_t>(i) < m_plan.size(); ++i) {
      ResourceKindEnum kind = m_plan[i].kind;
      if (kind == SkinImage) byKey[m_theme.GetResource(i)->GetKey()].push_back(i);
    }
    for (const auto& [key, indices] : byKey) {
      const CThemeResource* last = m_theme.GetResource(indices.back());
      for (int32_t i : indices) {
        const CThemeResource* resource = m_theme.GetResource(i);
        if (EntryName::Normalized(resource->GetRelativePath()) ==
            EntryName::Normalized(last->GetRelativePath()))
          continue;
        const SpcElement* later = ElementOf(indices.back());
        AddAt(ElementOf(i), FindingKind::DuplicateKey, key,
              "the key is declared again" +
                  (later && later->line ? " at line " + std::to_string(later->line) : std::string()) +
                  " with the file " + Quoted(last->GetRelativePath()) +
                  ", which the skin shows in every place of the key, so " +
                  Quoted(resource->GetRelativePath()) + " does not reach the output",
              "declare each key once");
      }
    }
  }

  // The skin scheme the converter read, line by line against the form it reads.
  void CheckSchemeLines() {
    for (int32_t i = 0; i < m_theme.m_resourceCount; ++i) {
      const CThemeResource* resource = m_theme.GetResource(i);
      if (HostPath::ExtensionOf(resource->GetPath()) != ".col") continue;
      m_schemeFile = resource->GetRelativePath();
      std::optional<std::string> text = BoundedFile::ReadAll(resource->GetPath(), kMaxSchemeBytes);
      if (!text) return;
      for (Finding& finding : SchemeLineCheck::Check(*text, m_schemeFile, m_theme.GetSkinScheme()))
        m_findings.push_back(std::move(finding));
      return;
    }
  }

  // Where one resource puts a content file: its final name and its descriptor.
  struct FinalPlace {
    std::string key;
    std::string file;      // as the description names it
    std::string path;      // the file itself: one path under two keys is one file
    std::string fileName;  // the final name
    std::string uri;       // names the descriptor
    int32_t index;         // of the resource
  };

  // The converter copies and describes the content files in list order, so a later file of the
  // same final name replaces the earlier file, and a later one of the same descriptor (another
  // extension) the earlier description. One finding for each file that, at the end, is not in
  // the output under a name of its own with a descriptor that names it.
  void CheckFinalNames(const std::vector<FinalPlace>& places) {
    std::map<std::string, const FinalPlace*> byFileName;  // the last place given each
    std::map<std::string, const FinalPlace*> byDescriptor;
    for (const FinalPlace& place : places) {
      byFileName[place.fileName] = &place;
      byDescriptor[place.uri] = &place;
    }
    std::set<std::string> delivered;
    for (const FinalPlace& place : places) {
      if (byFileName[place.fileName]->path == place.path &&
          byDescriptor[place.uri]->path == place.path)
        delivered.insert(place.path);
    }
    std::set<std::string> reported;
    for (const FinalPlace& place : places) {
      if (delivered.count(place.path) || !reported.insert(place.path).second) continue;
      const FinalPlace& copied = *byFileName[place.fileName];
      const FinalPlace& described = *byDescriptor[place.uri];
      if (copied.path != place.path)
        AddAt(ElementOf(copied.index), FindingKind::SameOutputName, copied.file,
            "the file of key " + copied.key + " is given the final name " + Quoted(place.fileName) +
                " like the file " + Quoted(place.file) + " of key " + place.key +
                ": the later copy replaces the earlier, so " + Quoted(place.file) +
                " does not reach the output");
      else
        AddAt(ElementOf(described.index), FindingKind::SameOutputName, described.file,
            "the file of key " + described.key + " is described by " + Quoted(place.uri + ".cdf") +
                " like the file " + Quoted(place.file) + " of key " + place.key +
                ": the later description replaces the earlier, so " + Quoted(place.file) +
                " reaches the output as " + Quoted(place.fileName) + " without one");
    }
  }

  void ReportUnconverted(const SpcElement* element, const std::string& key,
                         const std::string& file) {
    if (std::optional<std::string> known = KnownKeyInOtherCase(key)) {
      AddAt(element, FindingKind::KeyCase, key,
            "keys are compared exactly: write " + Quoted(*known) + "; as it stands the file " +
                Quoted(file) + " is left out");
      return;
    }
    std::string why = FixedResourceKind(key)
                          ? "the converter never takes this key over"
                          : "no tag of the model and no content kind uses this key";
    AddAt(element, FindingKind::UnknownKey, key,
          why + ", so the file " + Quoted(file) + " is left out",
          FixedResourceKind(key) ? std::string() : NearMiss::DidYouMean(key, KnownKeys()));
  }

  void CheckTagKeys() {
    std::set<std::string> declaredKeys;
    for (int32_t i = 0; i < m_theme.m_resourceCount; ++i) {
      if (const CThemeResource* resource = m_theme.GetResource(i))
        declaredKeys.insert(resource->GetKey());
    }
    const SkinScheme& scheme = m_theme.GetSkinScheme();
    // Grouped by key and by number, so several tags that lack the same image or colour share one
    // finding.
    std::map<std::string, std::vector<std::string>> missingImages;
    std::map<int32_t, std::vector<std::string>> missingColors;
    for (const auto& [key, tag] : m_tags->Entries()) {
      if (std::optional<int32_t> number = CConvTagTable::ColorNumberOf(key)) {
        if (scheme.FindColor(*number) == nullptr) missingColors[*number].push_back(tag);
      } else if (declaredKeys.count(key) == 0 && !FixedResourceKind(key)) {
        missingImages[key].push_back(tag);
      }
    }
    ReportMissingColors(scheme, missingColors);
    for (const auto& [key, tags] : missingImages)
      Add(FindingKind::MissingSkinImage, key,
          "the package declares no image under this key, so " + Joined(tags) +
              (tags.size() == 1 ? " keeps" : " keep") + " the handset's own look");
  }

  // One finding per run of consecutive numbers: a scheme that ends early lacks them all.
  void ReportMissingColors(const SkinScheme& scheme,
                           const std::map<int32_t, std::vector<std::string>>& missing) {
    int32_t last = scheme.GetNextNumber() - 1;
    std::string has = scheme.Count() == 0 ? "the skin scheme has no colour lines"
                      : scheme.Count() == 1
                          ? "the skin scheme has only colour 7"
                          : "the skin scheme has the colours 7 to " + std::to_string(last);
    for (auto run = missing.begin(); run != missing.end();) {
      auto end = std::next(run);
      std::vector<std::string> tags = run->second;
      while (end != missing.end() && end->first == std::prev(end)->first + 1) {
        tags.insert(tags.end(), end->second.begin(), end->second.end());
        ++end;
      }
      int32_t first = run->first;
      int32_t final = std::prev(end)->first;
      std::string subject =
          first == final ? "colour " + std::to_string(first)
                         : "colours " + std::to_string(first) + " to " + std::to_string(final);
      Finding finding{FindingKind::MissingColor, subject,
                      has + " (a colour a line, from line 7), so " + Joined(tags) +
                          (tags.size() == 1 ? " becomes" : " become") + " Color.none",
                      m_schemeFile, m_schemeFile.empty() ? 0 : first, 0,
                      "add the line " + std::to_string(first)};
      m_findings.push_back(std::move(finding));
      run = end;
    }
  }

  void CheckUnusedFiles() {
    for (const std::string& file : m_files) {
      if (file == kDescriptionFile || m_declared.count(file) || SwappedNames(file)) continue;
      Add(FindingKind::UnusedFile, file,
          "no \"res\" element of \"config.spc\" names this file, so it is left out", file);
    }
  }

  bool SwappedNames(const std::string& file) const {
    for (const SpcElement* element : m_swapped) {
      if (element->name == "res" && EntryName::Normalized(element->values[0]) == file) return true;
    }
    return false;
  }

  static std::string Joined(const std::vector<std::string>& tags) {
    std::string joined;
    for (const std::string& tag : tags) joined += (joined.empty() ? "" : ", ") + tag;
    return joined;
  }

  const CInputTheme& m_theme;
  const std::vector<SpcElement>& m_elements;
  const CConvTagTable* m_tags;
  const std::vector<std::string>& m_files;
  const CScreenLayout* m_layout;
  std::vector<const SpcElement*> m_resourceElements;
  std::set<const SpcElement*> m_swapped;
  std::vector<ResourcePlan::PlannedResource> m_plan;
  std::set<std::string> m_checkedFiles;
  std::string m_schemeFile;
  // Set by CheckThemeType and read by CheckResources; empty when the package has no such setting.
  std::string m_themeType;
  // Normalized relative paths of the declared resources, filled by CheckResources.
  std::set<std::string> m_declared;
  std::vector<Finding> m_findings;
};

// The tag file of the model in the tag folder, as the converter finds it; none for a model that
// names none, or whose tag file is not there.
std::optional<std::string> TagFileOf(const std::string& folder, const std::string& model) {
  std::optional<std::string> name = CWorkTree::TagFileNameOf(model);
  if (!name) return std::nullopt;
  std::string path = HostPath::Join(folder, *name);
  if (!FileSystem::Exists(path)) return std::nullopt;
  return path;
}

// Why the model has no tag file, for people.
std::string NoTagFileText(const std::string& model) {
  std::optional<std::string> name = CWorkTree::TagFileNameOf(model);
  std::string why = name ? "there is no tag file " + Quoted(*name) + " for this model"
                         : "the model's name can name no tag file";
  return why + " (see zel models): the conversion fails " + IdAndKey(Failure::ConvtagDoesNotExist);
}

// The first "model" element, the one that counts.
const SpcElement* ModelElement(const std::vector<SpcElement>& elements) {
  for (const SpcElement& element : elements) {
    if (element.name == "model" && !element.values.empty()) return &element;
  }
  return nullptr;
}

// The result, marked as that of a package that cannot be read as the converter reads it.
PackageCheckResult Unreadable(Failure failure, PackageCheckResult& result) {
  const FailureRow& row = RowOf(failure);
  result.readable = false;
  result.id = row.id;
  result.key = std::string(row.key);
  return result;
}

// A declared skin scheme whose extension is ".col" but for letter case: the converter finds
// only ".col" exactly.
std::vector<Finding> SchemeInOtherCase(const std::vector<SpcElement>& elements) {
  for (const SpcElement& element : elements) {
    if (element.name != "res" || element.values.size() < 2) continue;
    const std::string& file = element.values[1];
    std::string extension = HostPath::ExtensionOf(EntryName::Normalized(file));
    if (TextCodec::AsciiLower(extension) != ".col") continue;
    return {Finding{FindingKind::SchemeExtension, file,
                    "the skin scheme is the first resource whose file ends in \".col\", compared "
                    "with its letter case, so " + Quoted(extension) + " is not taken for it",
                    std::string(kDescriptionFile), element.line, element.column,
                    "name the file with \".col\" in lower case, in config.spc and the package"}};
  }
  return {};
}

}  // namespace

// A finding holds no severity itself; it comes from the table row of its kind, as in the sort of
// Run.
size_t PackageCheckResult::Count(Severity severity) const {
  return std::count_if(findings.begin(), findings.end(),
                       [severity](const Finding& f) { return RowOf(f.kind).severity == severity; });
}

PackageCheckResult CPackageCheck::Check(const std::string& package) const {
  PackageCheckResult result;
  if (package.empty() || !FileSystem::Exists(package))
    return Unreadable(Failure::NdtFileNotExist, result);
  std::optional<std::string> unpacked =
      FileSystem::CreateUniquePrivateFolder(m_tempParent, "zel-check-");
  if (!unpacked) return Unreadable(Failure::NTempNotCreated, result);
  CRemovedOnExit removed{*unpacked};
  CArchiveExtractor extractor(package);
  if (!extractor.ExtractAll(*unpacked)) {
    Unreadable(
        extractor.ExceedsUnpackedLimit() ? Failure::NdtTooLarge : Failure::NdtNotUnzipped, result);
    result.findings = PackageLayout::EncryptedEntries(package);
    return result;
  }
  return CheckUnpacked(*unpacked);
}

PackageCheckResult CPackageCheck::CheckUnpacked(const std::string& folder) const {
  PackageCheckResult result;
  std::vector<std::string> files;
  ListFiles(folder, "", files);
  const std::string spcPath = HostPath::Join(folder, kDescriptionFile);
  // The description reader sets up and releases libxml2's global state, so checks of several
  // packages at once take turns from here to the end of the second reading.
  static std::mutex readerTurn;
  std::unique_lock<std::mutex> reading(readerTurn);
  CInputTheme theme;
  theme.SetFolder(folder);
  const bool read = theme.Read();
  // A second reading with the same reader keeps the elements that the theme does not show, and
  // where the document broke.
  std::vector<SpcElement> elements;
  SpcParseProblem problem;
  if (FileSystem::Exists(spcPath)) {
    CInputTheme scratch;
    scratch.SetFolder(folder);
    CSpcElementRecorder recorder;
    if (!recorder.Parse(spcPath, scratch)) problem = recorder.Problem();
    elements = recorder.Elements();
  }
  reading.unlock();

  if (!read) {
    result.id = theme.m_error.id;
    result.key = theme.m_error.text;
    const std::string& key = result.key;
    if (key == RowOf(Failure::SpcFileNotFound).key) {
      result.findings = PackageLayout::MissingDescription(files);
    } else if (key == RowOf(Failure::SpcFileReadingProblem).key) {
      std::optional<std::string> document = BoundedFile::ReadAll(spcPath, CSpcReader::kMaxFileBytes);
      result.findings = PackageLayout::IllFormedDescription(document.value_or(""), problem);
    } else if (key == RowOf(Failure::SkinSchemeFileNotFound).key) {
      result.findings = SchemeInOtherCase(elements);
    }
    return result;
  }

  result.readable = true;
  result.model = theme.GetModel();
  std::optional<CConvTagTable> tags;
  if (std::optional<std::string> tagFile = TagFileOf(m_convTagFolder, theme.GetModel())) {
    tags.emplace();
    if (!tags->ReadFile(*tagFile)) return Unreadable(Failure::ConvtagReadingFailed, result);
  }
  CScreenLayout layout;
  std::string noLayout;
  const bool hasLayout = LayoutChoice::ForModel(m_convTagFolder, theme.GetModel(), layout, noLayout);
  result.findings =
      CCheckRun(theme, elements, tags ? &*tags : nullptr, files, hasLayout ? &layout : nullptr)
          .Run();
  if (!tags) {
    const SpcElement* model = ModelElement(elements);
    Finding finding{FindingKind::NoTagFile, theme.GetModel(), NoTagFileText(theme.GetModel()),
                    std::string(kDescriptionFile), model ? model->line : 0,
                    model ? model->column : 0,
                    NearMiss::DidYouMean(theme.GetModel(),
                                         ModelList::In(m_convTagFolder).value_or(
                                             std::vector<std::string>{}))};
    result.findings.insert(result.findings.begin(), std::move(finding));
  }
  return result;
}
