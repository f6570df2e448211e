/*
 * Annotation macros of the widget framework.
 *
 * The designer reads these macros from the headers of widget libraries and
 * projects and builds its catalogue of types, functions and widgets from
 * them. To a C compiler every one of them is defined empty, so annotated
 * headers compile as plain C. Each definition stands alone, so headers that
 * bring their own fallback definitions can come first or last.
 */
#ifndef VX_KRO_ANNOTATIONS_H
#define VX_KRO_ANNOTATIONS_H

#ifndef KRO_TYPE
#define KRO_TYPE(...)
#endif
#ifndef KRO_ENUM
#define KRO_ENUM(...)
#endif
#ifndef KRO_IDENTIFIER
#define KRO_IDENTIFIER(...)
#endif
#ifndef KRO_END
#define KRO_END(...)
#endif
#ifndef KRO_FUNCTION
#define KRO_FUNCTION(...)
#endif
#ifndef KRO_METHOD
#define KRO_METHOD(...)
#endif
#ifndef KRO_UPDATE
#define KRO_UPDATE(...)
#endif
#ifndef KRO_RENDER
#define KRO_RENDER(...)
#endif
#ifndef KRO_LOGIC
#define KRO_LOGIC(...)
#endif
#ifndef KRO_ACTOR
#define KRO_ACTOR(...)
#endif
#ifndef KRO_WIDGET
#define KRO_WIDGET(...)
#endif
#ifndef KRO_PAGE
#define KRO_PAGE(...)
#endif
#ifndef KRO_UI
#define KRO_UI(...)
#endif
#ifndef KRO_APPLICATION
#define KRO_APPLICATION(...)
#endif
#ifndef KRO_PARAMETER
#define KRO_PARAMETER(...)
#endif
#ifndef KRO_INPUT
#define KRO_INPUT(...)
#endif
#ifndef KRO_VARIABLE
#define KRO_VARIABLE(...)
#endif
#ifndef KRO_WRITER
#define KRO_WRITER(...)
#endif
#ifndef KRO_OUTPUT
#define KRO_OUTPUT(...)
#endif
#ifndef KRO_SLOT
#define KRO_SLOT(...)
#endif
#ifndef KRO_SIGNAL
#define KRO_SIGNAL(...)
#endif
#ifndef KRO_CATEGORY
#define KRO_CATEGORY(...)
#endif
#ifndef KRO_SYMBOL
#define KRO_SYMBOL(...)
#endif

#endif /* VX_KRO_ANNOTATIONS_H */

/* end of file */
