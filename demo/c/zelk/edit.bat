@ECHO OFF
REM Text editor for a text file
REM BEGINPARAMS
REM #'*.TXT'Text file to edit
REM ENDPARAMS
GOTO START
:BEGINHELP
REM Opens the chosen text file in the editor of this host
REM (nano, or vi where nano is missing).
ECHO nano: save with Ctrl+O, leave with Ctrl+X.
ECHO vi: leave with Esc and :wq (save) or :q! (discard).
:ENDHELP
:START
EDITOR %1
