// Checking, converting and drawing a theme in a private temporary folder.
#include "ThemePreview.h"

#include "CheckCommand.h"
#include "ConvertCommand.h"
#include "Finding.h"
#include "OutputPackage.h"
#include "ThemeFolder.h"
#include "input/InputTheme.h"
#include "platform/BoundedFile.h"
#include "platform/FileSystem.h"
#include "platform/HostPath.h"
#include "platform/TempBase.h"
#include "theme/ThemeResource.h"

namespace {

// The texts and the scheme of the theme that ZEL unpacked into the folder, read with the
// converter's own readers; the folder is only read.
ThemeFacts ReadFacts(const std::string& unpacked) {
  ThemeFacts facts;
  CInputTheme theme;
  theme.SetFolder(unpacked);
  // A theme that cannot be read gives empty facts and no error of its own.
  if (!theme.Read()) return facts;
  facts.title = theme.GetTitle();
  facts.author = theme.GetAuthor();
  facts.version = theme.GetVersion();
  facts.texts = {{"Title", theme.GetTitle()},
                 {"Author", theme.GetAuthor()},
                 {"Version", theme.GetVersion()},
                 {"Published", theme.GetPublished()},
                 {"Vendor", theme.GetVendor()},
                 {"Price", theme.GetPrice()},
                 {"URL", theme.GetUrl()},
                 {"Resolution", theme.GetResolution()},
                 {"Model", theme.GetModel()},
                 {"Headline", theme.GetHeadline()},
                 {"Watermark", theme.GetWatermark()},
                 {"Description", theme.GetDescription()}};
  // The resources end at the first null, and the first one with the extension ".col" names the
  // scheme file.
  for (int32_t i = 0; const CThemeResource* resource = theme.GetResource(i); ++i) {
    if (HostPath::ExtensionOf(resource->GetPath()) == ".col") {
      facts.schemeFile = HostPath::FileNameOf(resource->GetPath());
      break;
    }
  }
  const SkinScheme& scheme = theme.GetSkinScheme();
  // Numbers without a colour are skipped, but each colour keeps its own line number, so the list
  // can have gaps.
  for (int32_t line = SkinScheme::kFirstColorNumber; line < scheme.GetNextNumber(); ++line) {
    if (const ColorEntry* colour = scheme.FindColor(line))
      facts.colours.push_back({line, colour->red, colour->green, colour->blue, colour->flag});
  }
  return facts;
}

}  // namespace

CThemePreview::CThemePreview(const CommandContext& context)
    : m_context(context), m_runner(context.tree, context.texts) {}

CThemePreview::~CThemePreview() {
  if (m_temp) FileSystem::RemoveTree(*m_temp);
}

// A file that cannot be read within the size limit or parsed as a package is simply no theme. The
// entry name must match exactly, so a description inside a subfolder of the zip does not count.
bool CThemePreview::IsTheme(const std::string& path) {
  if (CThemeFolder::IsTheme(path)) return true;
  if (!FileSystem::IsRegularFile(path)) return false;
  std::optional<std::string> bytes = BoundedFile::ReadAll(path, CPackagePreview::kMaxPackageBytes);
  COutputPackage package;
  std::string error;
  if (!bytes || !package.Read(*bytes, error)) return false;
  for (const COutputPackage::Entry& entry : package.Entries())
    if (entry.name == CThemeFolder::kDescriptionFile) return true;
  return false;
}

ThemePreviewResult CThemePreview::Run(const std::string& theme, const PreviewRequest& options) {
  ThemePreviewResult result;
  // This holder owns the zip that input may point to, so it has to live until the conversion and
  // the check below are done.
  CThemeFolder folder;
  std::string input;
  if (!PackageOf(theme, folder, input)) {
    result.error = m_context.texts.Text(ZelMessage::kThemeFolderNotPacked) + ": " + folder.Error();
    return result;
  }
  // The folder is made by the first Run that needs it and kept for later ones until the destructor
  // removes it.
  if (!m_temp) {
    TempBaseChoice base = TempBase::Find();
    if (base.usable) m_temp = FileSystem::CreateUniquePrivateFolder(base.path, "zel-preview-");
    if (!m_temp) {
      result.error = m_context.texts.Text(ZelMessage::kTempNotCreated);
      return result;
    }
  }
  // The package has the name zel convert gives it beside the theme.
  result.package = HostPath::Join(*m_temp, HostPath::FileNameOf(CConvertCommand::DefaultOutput(
                                               HostPath::WithoutTrailingSeparators(theme))));

  // The callback fills the local result by reference while the run is going on, taking the facts
  // and the check from the same unpacked folder.
  result.run = m_runner.Run({input, result.package, {}, [&](const std::string& unpacked) {
                               result.facts = ReadFacts(unpacked);
                               result.check = CheckUnpackedPackage(m_context, unpacked);
                             }});
  // Without a conversion the callback may not have filled the check, so the package itself is
  // checked instead. This comes before the loop, so that the findings listed in the facts are
  // those of the check that is returned.
  if (!result.run.converted) result.check = CheckPackage(m_context, input);
  for (const Finding& finding : result.check.findings)
    result.facts.findings.push_back(FindingLine(finding));
  if (!result.run.converted) {
    // The message key stands in when the run gives no text.
    result.error = result.run.text.empty() ? result.run.key : result.run.text;
    return result;
  }

  // The caller's choices are copied, then the package and facts are replaced by those of this run,
  // so whatever the caller set there has no effect.
  PreviewRequest request = options;
  request.package = result.package;
  request.facts = result.facts;
  CPackagePreview preview;
  result.drawn = preview.Draw(request, result.png, result.page);
  // The model and the warnings are taken even when drawing failed, so the caller can show them
  // beside the error.
  result.model = preview.Model();
  result.warnings = preview.Warnings();
  if (!result.drawn) result.error = preview.Error();
  return result;
}
