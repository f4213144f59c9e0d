/* String ids of the OLE control layer. Plain #defines only, so resource scripts can
   include this file too. */
#ifndef CLOLRES_H
#define CLOLRES_H

/* The Properties verb: its name in a control's string table ("&Properties..." when the
   table has none). */
#define AFX_IDS_VERB_PROPERTIES 0xF100

#endif
