<TR><TD CLASS="foot">
<!-- /CancelSubscription --><DIV CLASS="unsubscribe">|CancelSubscription|</DIV><!-- CancelSubscription\ -->
<DIV CLASS="unsubscribe">&copy; |YEAR|</DIV>
</TD></TR>
</TABLE>
</CENTER>
<!-- CTag -->
</BODY>
</HTML>
