// The converter's work folders, conversion tags and the ordered conversion pipeline.
#include "kernel/ThemeConverter.h"

#include <climits>

#include "input/InputTheme.h"
#include "platform/FileSystem.h"
#include "platform/HostPath.h"
#include "platform/TempBase.h"
#include "script/OutputTheme.h"
#include "theme/ThemeResource.h"

namespace {

// A work folder is usable when it is a real folder of ours, or can be made as one.
bool EnsurePrivateFolder(const std::string& path) {
  if (!FileSystem::Exists(path)) return FileSystem::CreatePrivateFolder(path);
  return FileSystem::IsFolder(path) && FileSystem::IsOwnedByCurrentUser(path);
}

}  // namespace

CThemeConverter::CThemeConverter() {
  // A failure is recorded (id 3) and construction goes on; the input is refused later.
  CreateWorkFolders();
  m_skinEntry = nullptr;
}

CThemeConverter::~CThemeConverter() { DiscardThemes(); }

bool CThemeConverter::CreateWorkFolders() {
  TempBaseChoice base = TempBase::Find();
  m_workTree = CWorkTree(base.path);
  bool ready = base.usable && m_workLock.Acquire(m_workTree.LockFile());
  for (const std::string& folder : {m_workTree.Root(), m_workTree.QTheme(), m_workTree.NTheme()}) {
    if (!ready) break;
    ready = EnsurePrivateFolder(folder);
  }
  m_workFoldersReady = ready;
  return ready || Fail(Failure::NTempNotCreated);
}

bool CThemeConverter::CreateOutputFolders() {
  const std::string& folder = m_workTree.QTheme();
  std::string temp = m_workTree.StagingFolder();
  std::string res = m_workTree.ResFolder();
  bool made = (FileSystem::IsFolder(folder) || FileSystem::CreateFolder(folder)) &&
              (FileSystem::IsFolder(temp) || FileSystem::CreateFolder(temp));
  if (made && FileSystem::Exists(res)) return true;
  made = made && FileSystem::CreateFolder(res) &&
         FileSystem::CreateFolder(m_workTree.SkinImageFolder());
  return made || Fail(Failure::QTempNotCreated);
}

bool CThemeConverter::RemoveWorkFolders(bool remove) {
  if (remove) FileSystem::RemoveTree(m_workTree.Root());
  return true;
}

void CThemeConverter::DiscardThemes() {
  m_skinEntry = nullptr;
  m_outputTheme.reset();
  m_inputTheme.reset();
}

bool CThemeConverter::LocateConvTag(const std::string& model) {
  m_convTagFile.clear();
  auto current = FileSystem::CurrentFolder();
  if (!current) return false;
  std::optional<std::string> tagFile = CWorkTree::TagFileIn(*current, model);
  if (!tagFile) return false;
  m_convTagFile = *tagFile;
  return FileSystem::Exists(m_convTagFile);
}

bool CThemeConverter::ReadConvTag() {
  return m_convTags.ReadFile(m_convTagFile) || Fail(Failure::ConvtagReadingFailed);
}

int32_t CThemeConverter::CountConvTags(const std::string& key) const {
  return m_convTags.CountTags(key);
}

std::string CThemeConverter::NextConvTag(const std::string& key) { return m_convTags.NextTag(key); }

bool CThemeConverter::Fail(Failure failure) {
  m_error.Set(failure);
  return false;
}

bool CThemeConverter::ConvertTheme(bool remove) {
  // Both themes are discarded when the run ends, whatever its result.
  struct DiscardAtEnd {
    CThemeConverter& converter;
    ~DiscardAtEnd() { converter.DiscardThemes(); }
  } discardAtEnd{*this};
  if (!m_inputTheme) return Fail(Failure::NdtFileNotExist);
  // A package inside the work tree would be packed into the next package, or removed with the
  // work tree; the real folders decide, and one that cannot be told counts as inside.
  if (FileSystem::LiesWithin(m_outputFileName, m_workTree.Root()).value_or(true))
    return Fail(Failure::ZipProblem);
  // Nor may the package replace the input it is made of, by whatever name or link it goes.
  if (FileSystem::IsSameFile(m_outputFileName, m_inputPackagePath))
    return Fail(Failure::ZipProblem);
  m_outputTheme = std::make_unique<COutputTheme>();
  COutputTheme& output = *m_outputTheme;
  const CInputTheme& input = *m_inputTheme;
  output.SetThemeKind(input.GetSetting("theme_type"));

  output.SetOutputTarget(m_workTree.QTheme(), m_outputFileName);

  output.SetAuthor(input.GetAuthor());
  output.SetDescription(input.GetDescription());
  output.SetHeadline(input.GetHeadline());
  output.SetPrice(input.GetPrice());
  output.SetPublished(input.GetPublished());
  output.SetResolution(input.GetResolution());
  output.SetTitle(input.GetTitle());
  output.SetUrl(input.GetUrl());
  output.SetVendor(input.GetVendor());
  output.SetVersion(input.GetVersion());
  output.SetWatermark(input.GetWatermark());
  output.SetModel(input.GetModel());

  if (!LocateConvTag(output.GetModel())) return Fail(Failure::ConvtagDoesNotExist);
  if (!ReadConvTag() || !CreateOutputFolders()) return false;
  RemovePackableLeftovers();

  PlaceResourceTags();
  PlaceColorTags();
  if (!output.WriteThemeScript(m_workTree.ThemeScript())) {
    // No step names this failure; the compiler's id says that no skin can be compiled.
    if (output.m_error.id == ErrorNone) return Fail(Failure::ResCompilationProblem);
    m_error = output.m_error;
    return false;
  }
  if (!CopyResources() || !CompileThemeScript()) return false;
  if (!AddCompiledSkin()) return false;
  if (!WriteContentDescriptors() || !CreatePackage()) return false;
  RemoveWorkFolders(remove);
  return true;
}

// Whatever an earlier run left where the package is made from would be packed with this theme;
// the compiler and its companion are kept, so that they are not copied again.
void CThemeConverter::RemovePackableLeftovers() {
  const std::string& outputFolder = m_workTree.QTheme();
  auto leftovers = CQThemeCreator::PackedFiles(outputFolder);
  if (!leftovers) return;
  for (const std::string& name : *leftovers)
    FileSystem::RemoveTree(HostPath::Join(outputFolder, name));
}

void CThemeConverter::PlaceResourceTags() {
  // A skin image is named in the script as it is staged for the compiler.
  const std::vector<std::string> stagedNames = StagedFileNames();
  for (int32_t i = 0; i < m_inputTheme->m_resourceCount; ++i) {
    const CThemeResource* resource = m_inputTheme->GetResource(i);
    std::string key = resource->GetKey();
    std::string fileName =
        ClassifyResource(*resource) == SkinImage ? stagedNames[i] : resource->GetFileName();
    for (int32_t n = CountConvTags(key); n > 0; --n) {
      std::string tag = NextConvTag(key);
      m_outputTheme->DeclareScriptPath(tag);
      m_outputTheme->SetScriptValue(tag, fileName);
    }
  }
}

void CThemeConverter::PlaceColorTags() {
  for (const auto& [key, tag] : m_convTags.Entries()) {
    std::optional<int32_t> number = CConvTagTable::ColorNumberOf(key);
    if (!number) continue;
    m_outputTheme->DeclareScriptPath(tag);
    m_outputTheme->SetScriptValue(tag, m_inputTheme->ColorText(*number));
  }
}

bool CThemeConverter::AddCompiledSkin() {
  std::string skinPath = m_workTree.CompiledSkin(m_outputTheme->GetFileBaseName());
  if (!FileSystem::Exists(skinPath)) return Fail(Failure::ResCompilationProblemLog);
  m_skinEntry = m_outputTheme->AddResource(skinPath);
  m_skinEntry->SetKind(CompiledSkin);
  return true;
}
