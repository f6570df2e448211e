#pragma once

#include "Annotation.h"
#include "AnnotationKeyword.h"

#include <MetaLibrary.h>
#include <MetaObject.h>

#include <QHash>
#include <QIcon>
#include <QSharedPointer>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

class ScanLog;
class TextPool;

// Turns the annotations of one header, in reading order, into meta objects:
// object annotations create a meta object and open it, member annotations
// fill the open one. Keeps the registered objects of the file by name.
class AnnotationBuilder
{
public:
    // includeDefault: the header's own file name (the default of every
    // `Include` key); icons: a cache of loaded icons shared between files;
    // applicationSeen: called at once for every KRO_APPLICATION.
    // pool: where the texts of the file's objects are kept once.
    AnnotationBuilder(QString const& includeDefault, ScanLog& log, QHash<QString, QIcon>& icons, TextPool& pool,
        std::function<void()> applicationSeen);

    void apply(Annotation& annotation);
    // Room for about that many objects, so the list of the file's objects
    // is not moved again and again as a large header is read.
    void reserve(int objects) { m_Made.reserve(objects); }

    // A plain word inside an enumeration scope: one more value.
    bool enumerationOpen() const;
    void appendEnumerationValue(QString const& value);

    // Hides the activity switch of actor and widget types that have no
    // Update, Render or Idle slot.
    void hideActivityOfIdleActors();

    // The registered objects of the file with their names, in the order
    // they were made; a later object of a name replaces an earlier one.
    MetaLibrary::ObjectList const& objects() const { return m_Made; }
    bool hasApplication() const { return m_HasApplication; }

private:
    // The icon and category an object gets unless its keys name others.
    struct ObjectLook
    {
        QString iconPath;
        QString category;
    };
    // What an object keyword makes and how.
    struct ObjectKind
    {
        int keyword;
        QSharedPointer<MetaObject> (AnnotationBuilder::*make)(int keyword);
        QString iconPath;
        QString category;
        // Entered into the file's objects (all but the application).
        bool catalogued;
        // An actor or widget type, for hideActivityOfIdleActors.
        bool actor;
        // Takes no members: not left open (types and categories).
        bool closesAtOnce;
        // Reads the keyword's own keys; null when it has none. May change
        // the look.
        void (AnnotationBuilder::*applyKeys)(Annotation& annotation, MetaObject& meta, ObjectLook& look);
    };
    // The row of an object keyword; null for other keywords.
    static ObjectKind const* objectKind(int keyword);

    void applyObject(Annotation& annotation);
    void applyTypeObject(Annotation& annotation, MetaObject& meta, ObjectLook& look);
    void applyEnumObject(Annotation& annotation, MetaObject& meta, ObjectLook& look);
    void applyFunctionObject(Annotation& annotation, MetaObject& meta, ObjectLook& look);
    void applyLogicObject(Annotation& annotation, MetaObject& meta, ObjectLook& look);
    void applyActorObject(Annotation& annotation, MetaObject& meta, ObjectLook& look);
    void applyWidgetObject(Annotation& annotation, MetaObject& meta, ObjectLook& look);
    void applyApplicationObject(Annotation& annotation, MetaObject& meta, ObjectLook& look);
    void applyMember(Annotation& annotation);
    void applyProperty(Annotation& annotation);
    void applyConnector(Annotation& annotation);
    void applyTypeKeys(Annotation& annotation, struct MetaType& type);
    void applyFunctionKeys(Annotation& annotation, struct MetaFunction& function);
    void applyLogicKeys(Annotation& annotation, struct MetaLogicObject& logic, bool callbackDefault);
    QIcon icon(QString const& path);
    // A new meta object of the kind, copied from a freshly constructed one
    // kept for the rest of the file: the copy shares the built-in
    // properties' texts and values with it instead of building its own, so
    // a header of thousands of objects is read in a fraction of the time and
    // memory. Copies are alike, whatever changes later, as the built-in
    // properties live in each copy's own table.
    template <class T>
    QSharedPointer<MetaObject> fromPrototype(int keyword);
    void unexpected(Annotation const& annotation);

    QString descriptionText(QString const& description);

    QString m_IncludeDefault;
    ScanLog& m_Log;
    QHash<QString, QIcon>& m_Icons;
    // The icon asked for last.
    QString m_LastIconPath;
    QIcon m_LastIcon;
    TextPool& m_Pool;
    std::function<void()> m_ApplicationSeen;

    MetaLibrary::ObjectList m_Made;
    // The actor and widget types of the file, for hideActivityOfIdleActors.
    QVector<QSharedPointer<MetaObject>> m_Actors;
    // One freshly constructed meta object per annotation keyword met, by
    // keyword id.
    std::shared_ptr<MetaObject const> m_Prototypes[KeywordCount];
    // The object left open by KRO_END: its members are read into it and
    // forgotten. One serves the whole file, as nothing ever reads it.
    QSharedPointer<MetaObject> m_Discarded;
    QSharedPointer<MetaObject> m_Current;
    // The open object is the throw-away one left by KRO_END: members are
    // read without effect and without complaint.
    bool m_Ended = false;
    bool m_HasApplication = false;
};
