// Finds what a package would lose or get wrong in the conversion, step by step as the converter
// reads and converts it.
#include "PackageCheck.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>

#include "SpcElementRecorder.h"
#include "input/ArchiveExtractor.h"
#include "input/InputTheme.h"
#include "package/DescriptorTables.h"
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
  std::string loose = TextCodec::AsciiLower(label);
  while (!loose.empty() && (loose.back() == ':' || loose.back() == ' ')) loose.pop_back();
  size_t first = loose.find_first_not_of(' ');
  return first == std::string::npos ? "" : loose.substr(first);
}

// Every file below the folder, as paths relative to it with '/' between folders.
void ListFiles(const std::string& folder, const std::string& prefix,
               std::vector<std::string>& files) {
  auto entries = FileSystem::ListFolder(folder);
  if (!entries) return;
  for (const FileSystem::FolderEntry& entry : *entries) {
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
            const CConvTagTable* tags, const std::vector<std::string>& files)
      : m_theme(theme), m_elements(elements), m_tags(tags), m_files(files) {}

  std::vector<Finding> Run() {
    CheckLabels();
    CheckFileBaseName();
    CheckThemeType();
    CheckResourcesOutsideThePackage();
    CheckResources();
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
  void Add(FindingKind kind, std::string subject, std::string text) {
    Finding finding{kind, std::move(subject), std::move(text), {}, 0, 0, {}};
    m_findings.push_back(std::move(finding));
  }

  void CheckLabels() {
    std::vector<std::string_view> labels = CSpcReader::Labels();
    for (const SpcElement& element : m_elements) {
      if ((element.name != "txt" && element.name != "url") || element.values.size() < 2) continue;
      const std::string& label = element.values[0];
      if (std::find(labels.begin(), labels.end(), label) != labels.end()) continue;
      std::string text = "the reader knows no such label, so the text " +
                         Quoted(element.values[1]) + " is ignored";
      for (std::string_view known : labels) {
        if (LooseLabel(known) == LooseLabel(label)) text += "; write " + Quoted(known);
      }
      Add(FindingKind::UnknownLabel, Quoted(label), text);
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
    Add(FindingKind::NoFileBaseName, "\"Title:\"",
        why + ", so the compiled skin is named \"-skin.bar\" and file names lose their stem");
  }

  void CheckThemeType() {
    m_themeType = m_theme.GetSetting("theme_type");
    if (m_themeType == "standard" || m_themeType == "normal") return;
    Add(FindingKind::UnknownThemeType, "theme_type",
        (m_themeType.empty() ? std::string("no \"theme_type\" setting")
                             : "the theme type " + Quoted(m_themeType) + " is not known") +
            ": write \"normal\" (a user theme) or \"standard\" (the system theme); without one, "
            "content files are named without a prefix (\"-wallpaper.png\")");
  }

  void CheckResourcesOutsideThePackage() {
    for (const SpcElement& element : m_elements) {
      if (element.name != "res" || element.values.size() < 2) continue;
      const std::string& file = element.values[1];
      if (!EntryName::IsAbsolute(file) && !EntryName::HasDotDotComponent(file)) continue;
      Add(FindingKind::IgnoredResource, element.values[0],
          "the file " + Quoted(file) + " lies outside the package, so nothing is declared");
    }
  }

  // A fixed key or a tag key spelled like the key but for letter case.
  std::optional<std::string> KnownKeyInOtherCase(const std::string& key) const {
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
    std::vector<FinalPlace> places;
    for (int32_t i = 0; i < m_theme.m_resourceCount; ++i) {
      const CThemeResource* resource = m_theme.GetResource(i);
      if (resource == nullptr) continue;
      std::string key = resource->GetKey();
      std::string file = resource->GetRelativePath();
      m_declared.insert(EntryName::Normalized(file));
      const ResourcePlan::PlannedResource& planned = plan[i];
      if (planned.kind == Unconverted) {
        // Without a tag file no key can be judged, and the conversion fails anyway.
        if (m_tags) ReportUnconverted(key, file);
        continue;
      }
      if (!planned.folder) continue;
      if (!FileSystem::IsRegularFile(resource->GetPath())) {
        Add(FindingKind::MissingFile, Quoted(file),
            "the key " + key + " names a file the package lacks: the conversion fails " +
                IdAndKey(Failure::ResourceNotCopied));
        continue;
      }
      // A skin image keeps its staged name, which no other file shares, inside the compiled
      // skin; only the final names of content files can meet.
      if (!GetsDescriptor(planned.kind)) continue;
      ResourceDescriptorValues values =
          DescribeResource(planned.kind, planned.stagedName, output.GetThemeKind(),
                           output.GetTitle(), output.GetFileBaseName());
      if (values.mimeType.empty())
        Add(FindingKind::ExtensionNotInTable, Quoted(file),
            "the extension " + Quoted(values.extension) +
                " is not in the MIME table, so the file gets an empty MIME type and the handset "
                "may not show or play it");
      places.push_back({key, file, resource->GetPath(), values.contentFileName, values.uri});
    }
    CheckFinalNames(places);
  }

  // Where one resource puts a content file: its final name and its descriptor.
  struct FinalPlace {
    std::string key;
    std::string file;      // as the description names it
    std::string path;      // the file itself: one path under two keys is one file
    std::string fileName;  // the final name
    std::string uri;       // names the descriptor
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
        Add(FindingKind::SameOutputName, Quoted(copied.file),
            "the file of key " + copied.key + " is given the final name " + Quoted(place.fileName) +
                " like the file " + Quoted(place.file) + " of key " + place.key +
                ": the later copy replaces the earlier, so " + Quoted(place.file) +
                " does not reach the output");
      else
        Add(FindingKind::SameOutputName, Quoted(described.file),
            "the file of key " + described.key + " is described by " + Quoted(place.uri + ".cdf") +
                " like the file " + Quoted(place.file) + " of key " + place.key +
                ": the later description replaces the earlier, so " + Quoted(place.file) +
                " reaches the output as " + Quoted(place.fileName) + " without one");
    }
  }

  void ReportUnconverted(const std::string& key, const std::string& file) {
    if (std::optional<std::string> known = KnownKeyInOtherCase(key)) {
      Add(FindingKind::KeyCase, key,
          "keys are compared exactly: write " + Quoted(*known) + "; as it stands the file " +
              Quoted(file) + " is left out");
      return;
    }
    std::string why = FixedResourceKind(key)
                          ? "the converter never takes this key over"
                          : "no tag of the model and no content kind uses this key";
    Add(FindingKind::UnknownKey, key, why + ", so the file " + Quoted(file) + " is left out");
  }

  void CheckTagKeys() {
    std::set<std::string> declaredKeys;
    for (int32_t i = 0; i < m_theme.m_resourceCount; ++i) {
      if (const CThemeResource* resource = m_theme.GetResource(i))
        declaredKeys.insert(resource->GetKey());
    }
    const SkinScheme& scheme = m_theme.GetSkinScheme();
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
      Add(FindingKind::MissingColor, subject,
          has + " (a colour a line, from line 7), so " + Joined(tags) +
              (tags.size() == 1 ? " becomes" : " become") + " Color.none");
      run = end;
    }
  }

  void CheckUnusedFiles() {
    for (const std::string& file : m_files) {
      if (file == kDescriptionFile || m_declared.count(file)) continue;
      Add(FindingKind::UnusedFile, Quoted(file),
          "no \"res\" element of \"config.spc\" names this file, so it is left out");
    }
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
  std::string m_themeType;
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

// The result, marked as that of a package that cannot be read as the converter reads it.
PackageCheckResult Unreadable(Failure failure, PackageCheckResult& result) {
  const FailureRow& row = RowOf(failure);
  result.readable = false;
  result.id = row.id;
  result.key = std::string(row.key);
  return result;
}

}  // namespace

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
  if (!extractor.ExtractAll(*unpacked))
    return Unreadable(
        extractor.ExceedsUnpackedLimit() ? Failure::NdtTooLarge : Failure::NdtNotUnzipped, result);
  return CheckUnpacked(*unpacked);
}

PackageCheckResult CPackageCheck::CheckUnpacked(const std::string& folder) const {
  PackageCheckResult result;
  // The description reader sets up and releases libxml2's global state, so checks of several
  // packages at once take turns from here to the end of the second reading.
  static std::mutex readerTurn;
  std::unique_lock<std::mutex> reading(readerTurn);
  CInputTheme theme;
  theme.SetFolder(folder);
  if (!theme.Read()) {
    result.id = theme.m_error.id;
    result.key = theme.m_error.text;
    return result;
  }
  // A second reading with the same reader keeps the elements that the theme does not show.
  std::vector<SpcElement> elements;
  {
    CInputTheme scratch;
    scratch.SetFolder(folder);
    CSpcElementRecorder recorder;
    recorder.Parse(HostPath::Join(folder, kDescriptionFile), scratch);
    elements = recorder.Elements();
  }
  reading.unlock();
  std::vector<std::string> files;
  ListFiles(folder, "", files);

  result.readable = true;
  result.model = theme.GetModel();
  std::optional<CConvTagTable> tags;
  if (std::optional<std::string> tagFile = TagFileOf(m_convTagFolder, theme.GetModel())) {
    tags.emplace();
    if (!tags->ReadFile(*tagFile)) return Unreadable(Failure::ConvtagReadingFailed, result);
  }
  result.findings = CCheckRun(theme, elements, tags ? &*tags : nullptr, files).Run();
  if (!tags)
    result.findings.insert(
        result.findings.begin(),
        Finding{FindingKind::NoTagFile, Quoted(theme.GetModel()), NoTagFileText(theme.GetModel()),
                {}, 0, 0, {}});
  return result;
}
