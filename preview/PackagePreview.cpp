// Runs the preview steps in order, failing before anything is written.
#include "PackagePreview.h"

#include "HtmlReport.h"
#include "LayoutChoice.h"
#include "OutputPackage.h"
#include "PreviewRenderer.h"
#include "SampleFont.h"
#include "SkinReader.h"
#include "platform/BoundedFile.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/HostPath.h"
#include "platform/TextCodec.h"
#include "resources/ConvTagTable.h"
#include "theme/WorkTree.h"

namespace {

// The skin fields that the model's tag file fills from colour lines of the scheme, each with its
// line numbers in the order of the tag file; empty when the model has no tag file there.
std::map<std::string, std::vector<int32_t>> ColourLinesOf(const std::string& tagFolder,
                                                          const std::string& model) {
  std::map<std::string, std::vector<int32_t>> lines;
  // A model without a tag file name, or a file that cannot be read, gives an empty map and no
  // error, so the report is still built.
  std::optional<std::string> name = CWorkTree::TagFileNameOf(model);
  CConvTagTable tags;
  if (!name || !tags.ReadFile(HostPath::Join(tagFolder, *name))) return lines;
  for (const auto& [key, tag] : tags.Entries()) {
    // Keys that carry no colour number are skipped; several keys may fill the same field, so each
    // field collects a list.
    if (std::optional<int32_t> number = CConvTagTable::ColorNumberOf(key))
      lines[tag].push_back(*number);
  }
  return lines;
}

// Closing counts as part of the write, since an error can show as late as then.
bool WriteWhole(const std::string& path, const std::string& bytes) {
  CFile file = CFile::CreateForWrite(path);
  return file.IsOpen() && file.Write(bytes) && file.Close();
}

}  // namespace

// The extension is matched in any case and cut by its length: "a.ZIP" gives "a.png", while "a.bin"
// keeps its own and gives "a.bin.png".
std::string CPackagePreview::PicturePathFor(const std::string& package) {
  const std::string extension = HostPath::ExtensionOf(package);
  if (TextCodec::AsciiLower(extension) == ".zip") {
    return package.substr(0, package.size() - extension.size()) + ".png";
  }
  return package + ".png";
}

// Returns false so that a caller can record the message and leave in one statement.
bool CPackagePreview::Fail(const std::string& error) {
  m_error = error;
  return false;
}

// Picture and page are both complete in memory before the first write. The picture goes first, so
// it stays on disk when writing the report fails.
bool CPackagePreview::Run(const PreviewRequest& request) {
  std::string png, page;
  if (!Make(request, !request.report.empty(), png, page)) return false;
  if (!WriteWhole(request.picture, png)) return Fail("cannot write " + request.picture);
  if (!request.report.empty() && !WriteWhole(request.report, page)) {
    return Fail("cannot write " + request.report);
  }
  return true;
}

// Builds the page whatever the request's report path says, and writes neither result to a file.
bool CPackagePreview::Draw(const PreviewRequest& request, std::string& png, std::string& page) {
  return Make(request, true, png, page);
}

bool CPackagePreview::Make(const PreviewRequest& request, bool withPage, std::string& png,
                           std::string& page) {
  // Results of an earlier call are dropped first, so one object can serve several requests.
  m_error.clear();
  m_warnings.clear();
  m_model.clear();
  if (!FileSystem::IsRegularFile(request.package)) {
    return Fail("the package " + request.package + " does not exist");
  }
  auto bytes = BoundedFile::ReadAll(request.package, kMaxPackageBytes);
  if (!bytes) return Fail("the package " + request.package + " cannot be read (or is too large)");
  COutputPackage package;
  std::string error;
  if (!package.Read(*bytes, error)) return Fail(request.package + ": " + error);
  // The entry points into the package's own list, so the package must live, unchanged, until the
  // page is built.
  const COutputPackage::Entry* skinEntry = package.Skin(error);
  if (!skinEntry) return Fail(request.package + ": " + error);
  CSkin skin;
  if (!ReadSkin(skinEntry->bytes, skin, error)) {
    return Fail(request.package + ": the skin " + skinEntry->name + " is damaged: " + error);
  }
  CScreenLayout layout;
  const bool found =
      request.model.empty()
          ? LayoutChoice::ForSkin(request.layoutFolder, skin, layout, error)
          : LayoutChoice::ForModel(request.layoutFolder, request.model, layout, error);
  if (!found) return Fail(error);
  // Taken from the layout and not from the request, whose model is empty when the skin chose the
  // layout.
  m_model = layout.Model();

  cairo_font_face_t* font = nullptr;
  if (!request.fontFile.empty()) {
    font = CSampleFont::Load(request.fontFile, error);
    // A font that fails to load costs only a warning; the renderer then gets a null font.
    if (!font) m_warnings.push_back(error);
  }
  // One cache serves the renderer and then the report, so it is declared out here and not inside
  // the drawing step.
  CImageCache images;
  CPreviewRenderer renderer(layout, skin, skinEntry->bytes, images, font);
  if (!renderer.RenderPng(request.scale, png, error)) return Fail(error);
  // Appended, not assigned, to keep the font's warning from above.
  m_warnings.insert(m_warnings.end(), renderer.Warnings().begin(), renderer.Warnings().end());
  if (!withPage) return true;

  CHtmlReport::Facts facts;
  facts.packageName = HostPath::FileNameOf(request.package);
  facts.model = m_model;
  facts.previewPng = png;
  facts.warnings = m_warnings;
  facts.theme = request.facts;
  // The layout folder is also where the tag files are looked up, and m_model is already set by
  // now, even when the request named no model.
  facts.colourLines = ColourLinesOf(request.layoutFolder, m_model);
  facts.ownColours = renderer.OwnColourFields();
  facts.liveScript = request.liveScript;
  facts.downloadLink = request.downloadLink;
  facts.state = request.state;
  facts.stale = request.stale;
  page = CHtmlReport::Build(facts, package, *skinEntry, skin, images);
  return true;
}
