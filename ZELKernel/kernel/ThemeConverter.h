// The converter of one theme: work folders, input and output theme, tags, and the pipeline.
// Its operations are implemented beside the subsystem they belong to
// (input/, resources/, script/, package/ hold ThemeConverter*.cpp files).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "package/QThemeCreator.h"
#include "platform/Export.h"
#include "platform/FileLock.h"
#include "resources/ConvTagTable.h"
#include "resources/ResourceKind.h"
#include "theme/Failure.h"
#include "theme/WorkTree.h"

class CInputTheme;
class COutputTheme;
class CThemeResource;

class CThemeConverter {
 public:
  CThemeConverter();
  ZEL_EXPORT ~CThemeConverter();
  CThemeConverter(const CThemeConverter&) = delete;
  CThemeConverter& operator=(const CThemeConverter&) = delete;

  // Work folders.
  bool CreateWorkFolders();
  bool CreateOutputFolders();
  bool RemoveWorkFolders(bool remove);
  // The work tree exists, is ours, and is held for this converter alone.
  bool WorkFoldersReady() const { return m_workFoldersReady; }
  void DiscardThemes();

  // Input (input/ThemeConverterInput.cpp).
  int SetInputPackage(const std::string& path);
  bool UnzipInputPackage();

  // Output file name, set by the kernel facade.
  void SetOutputFileName(const std::string& name) { m_outputFileName = name; }

  // The pipeline.
  bool ConvertTheme(bool remove);

  // Conversion tags.
  bool LocateConvTag(const std::string& model);
  bool ReadConvTag();
  int32_t CountConvTags(const std::string& key) const;
  std::string NextConvTag(const std::string& key);

  // Resources (resources/ThemeConverterResources.cpp).
  ResourceKindEnum ClassifyResource(const CThemeResource& resource) const;
  // For each input resource, the name of its copy in its staging folder; empty for one that
  // is not copied. Distinct files never share a name there.
  std::vector<std::string> StagedFileNames() const;
  bool CopyResources();

  // Theme compiler (script/ThemeConverterCompiler.cpp).
  bool CopyCompilerTools();
  bool CompileThemeScript();

  // Descriptors and package (package/ThemeConverterDescriptors.cpp, ThemeConverterPackage.cpp).
  bool WriteContentDescriptors();
  bool WriteResourceDescriptor(const CThemeResource& resource);
  bool CopyResourceFile(const CThemeResource& resource, const std::string& uri,
                        const std::string& extension);
  bool WriteThemeDescriptor();
  bool CreatePackage();

  ErrorTypeEnum GetErrorId() const { return m_error.id; }
  std::string GetErrorText() const { return m_error.text; }
  const ErrorPair& GetError() const { return m_error; }
  std::string GetWorkRoot() const { return m_workTree.Root(); }
  std::string GetQThemeFolder() const { return m_workTree.QTheme(); }
  std::string GetNThemeFolder() const { return m_workTree.NTheme(); }
  std::string GetCompilerLogPath() const { return m_workTree.CompilerLog(); }
  std::string GetConvTagFile() const { return m_convTagFile; }
  const CConvTagTable& GetConvTags() const { return m_convTags; }
  CInputTheme* GetInputTheme() const { return m_inputTheme.get(); }
  COutputTheme* GetOutputTheme() const { return m_outputTheme.get(); }

 private:
  // Records the failure as the converter's last one; false, for the step to return.
  bool Fail(Failure failure);
  void RemovePackableLeftovers();
  void PlaceResourceTags();
  void PlaceColorTags();
  bool AddCompiledSkin();

  std::unique_ptr<CInputTheme> m_inputTheme;
  std::unique_ptr<COutputTheme> m_outputTheme;
  CThemeResource* m_skinEntry = nullptr;
  CQThemeCreator m_packageCreator;
  std::string m_inputPackagePath;
  std::string m_outputFileName;
  CWorkTree m_workTree;
  std::string m_convTagFile;
  ErrorPair m_error;
  CConvTagTable m_convTags;
  // Held from the work folders' creation to destruction, so that runs sharing a temporary
  // folder take turns instead of spoiling each other's work tree.
  CFileLock m_workLock;
  bool m_workFoldersReady = false;
};
