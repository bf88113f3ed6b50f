<TR><TD CLASS="article">
<TABLE WIDTH="640" CELLPADDING="0" CELLSPACING="0"><TR>
<TD CLASS="textframe" WIDTH="320">
<DIV CLASS="caption">|TXT0|</DIV>
<DIV CLASS="preamble">|TXT1|</DIV>
<DIV CLASS="bodytext">|TXT2|</DIV>
</TD>
<!-- /PCELL --><TD WIDTH="20"></TD><TD CLASS="pictureframe" WIDTH="300"><!---IMGAHREF/---><IMG CLASS="articleimage" SRC="|ARTICLEIMAGE|" ALT=""><!---/IMGAHREF---><DIV CLASS="picturetext">|TXT3|</DIV></TD><!-- PCELL/ -->
</TR></TABLE>
</TD></TR>
