// The theme record shared by the input and the output theme: folder, facts, resources, error pair.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "theme/Failure.h"
#include "theme/ThemeResource.h"

class CTheme {
 public:
  CTheme() = default;
  virtual ~CTheme();
  CTheme(const CTheme&) = delete;
  CTheme& operator=(const CTheme&) = delete;

  virtual bool Read() = 0;
  virtual bool Write() = 0;

  // The folder of the theme and the path of the package made of it; the package name is the
  // path's base name (its file name without the extension).
  void SetOutputTarget(const std::string& folder, const std::string& packagePath);
  // Adds a file; its relative path is the path without the first (folder length + 1) characters.
  CThemeResource* AddResource(const std::string& path);
  // The entry at the index, or none outside 0 to count - 1.
  CThemeResource* GetResource(int32_t index) const;
  // Empties the texts from folder to description and deletes every resource; the error text
  // and the model stay.
  void Clear();

  std::string GetFolder() const { return m_folder; }
  void SetFolder(const std::string& value) { m_folder = value; }
  std::string GetPackagePath() const { return m_packagePath; }
  std::string GetPackageName() const { return m_packageName; }
  std::string GetWatermark() const { return m_watermark; }
  void SetWatermark(const std::string& value) { m_watermark = value; }
  std::string GetHeadline() const { return m_headline; }
  void SetHeadline(const std::string& value) { m_headline = value; }
  std::string GetAuthor() const { return m_author; }
  void SetAuthor(const std::string& value) { m_author = value; }
  std::string GetTitle() const { return m_title; }
  void SetTitle(const std::string& value) { m_title = value; }
  std::string GetPublished() const { return m_published; }
  void SetPublished(const std::string& value) { m_published = value; }
  std::string GetVersion() const { return m_version; }
  void SetVersion(const std::string& value) { m_version = value; }
  std::string GetResolution() const { return m_resolution; }
  void SetResolution(const std::string& value) { m_resolution = value; }
  std::string GetVendor() const { return m_vendor; }
  void SetVendor(const std::string& value) { m_vendor = value; }
  std::string GetPrice() const { return m_price; }
  void SetPrice(const std::string& value) { m_price = value; }
  std::string GetUrl() const { return m_url; }
  void SetUrl(const std::string& value) { m_url = value; }
  std::string GetDescription() const { return m_description; }
  void SetDescription(const std::string& value) { m_description = value; }
  std::string GetModel() const { return m_model; }
  void SetModel(const std::string& value) { m_model = value; }
  std::string GetErrorText() const { return m_error.text; }

  int32_t m_resourceCount = 0;
  ErrorPair m_error;

 protected:
  // Records the failure as the theme's last one; false, for the operation to return.
  bool Fail(Failure failure);

 private:
  std::string m_folder;
  std::string m_packagePath;
  std::string m_packageName;
  std::string m_watermark;
  std::string m_headline;
  std::string m_author;
  std::string m_title;
  std::string m_published;
  std::string m_version;
  std::string m_resolution;
  std::string m_vendor;
  std::string m_price;
  std::string m_url;
  std::string m_description;
  std::string m_model;
  std::vector<std::unique_ptr<CThemeResource>> m_resources;
};
