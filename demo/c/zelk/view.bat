@ECHO OFF
REM View a text file page by page
REM BEGINPARAMS
REM #Text file to view
REM ENDPARAMS
PAGER %1
