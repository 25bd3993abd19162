// The libxml2 SAX callbacks as virtual operations of an object: the base of the SAX readers.
#pragma once

#include <libxml/entities.h>
#include <libxml/parser.h>

#include <cstdarg>

class CSaxHandler {
 public:
  CSaxHandler();
  virtual ~CSaxHandler() = default;
  // libxml2 is handed this object's address: it cannot be copied or moved.
  CSaxHandler(const CSaxHandler&) = delete;
  CSaxHandler& operator=(const CSaxHandler&) = delete;

  virtual void StartDocument(void* context) = 0;
  virtual void EndDocument(void* context) = 0;
  virtual void Characters(void* context, const xmlChar* text, int length) = 0;
  virtual void StartElement(void* context, const xmlChar* name, const xmlChar** attributes) = 0;
  virtual void EndElement(void* context, const xmlChar* name) = 0;
  virtual xmlEntityPtr GetEntity(void* context, const xmlChar* name) = 0;
  virtual void InternalSubset(void* context, const xmlChar* name, const xmlChar* externalId,
                              const xmlChar* systemId) = 0;
  virtual int IsStandalone(void* context) = 0;
  virtual int HasInternalSubset(void* context) = 0;
  virtual int HasExternalSubset(void* context) = 0;
  virtual xmlParserInputPtr ResolveEntity(void* context, const xmlChar* publicId,
                                          const xmlChar* systemId) = 0;
  virtual void EntityDecl(void* context, const xmlChar* name, int type, const xmlChar* publicId,
                          const xmlChar* systemId, xmlChar* content) = 0;
  virtual void NotationDecl(void* context, const xmlChar* name, const xmlChar* publicId,
                            const xmlChar* systemId) = 0;
  // The enumeration belongs to the call: it is freed when the operation returns.
  virtual void AttributeDecl(void* context, const xmlChar* element, const xmlChar* name, int type,
                             int def, const xmlChar* defaultValue, xmlEnumerationPtr tree) = 0;
  virtual void ElementDecl(void* context, const xmlChar* name, int type,
                           xmlElementContentPtr content) = 0;
  virtual void UnparsedEntityDecl(void* context, const xmlChar* name, const xmlChar* publicId,
                                  const xmlChar* systemId, const xmlChar* notationName) = 0;
  virtual void SetDocumentLocator(void* context, xmlSAXLocatorPtr locator) = 0;
  virtual void Reference(void* context, const xmlChar* name) = 0;
  virtual void IgnorableWhitespace(void* context, const xmlChar* text, int length) = 0;
  virtual void ProcessingInstruction(void* context, const xmlChar* target, const xmlChar* data) = 0;
  virtual void Comment(void* context, const xmlChar* text) = 0;
  virtual void Warning(void* context, const char* message, va_list arguments) = 0;
  virtual void Error(void* context, const char* message, va_list arguments) = 0;
  virtual void FatalError(void* context, const char* message, va_list arguments) = 0;

 protected:
  // A version-1 handler table: getParameterEntity, cdataBlock, externalSubset and every
  // version-2 entry stay empty.
  xmlSAXHandler m_handler{};
  // The callbacks' context. It must not be empty: with no user data libxml2 keeps entity
  // declarations itself and expands them.
  void* m_userData = nullptr;
};
