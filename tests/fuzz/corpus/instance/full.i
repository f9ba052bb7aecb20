<?xml version="1.0" encoding="utf8"?>
<Forms>
<!--QuorvanForms instance data-->
<instanceInfo>
<formName>SiteSurvey</formName>
<instanceName>Unit 7 &lt;east&gt;</instanceName>
<orgCode>ORG&amp;1</orgCode>
<accountId>1001</accountId>
<userName>Zürich "jo"</userName>
<collectDate>2009-10-30</collectDate>
</instanceInfo>
<instanceData>
<Page_0>
<texteditName>A &amp; B &lt;c&gt; &amp;amp;</texteditName>
<texteditNotes>line one
line two&#13;end</texteditNotes>
<selectColour>Green</selectColour>
<rbContainerAnswer>No</rbContainerAnswer>
<selectItem>Beta</selectItem>
<checkboxOne>1</checkboxOne>
<checkboxTwo>0</checkboxTwo>
</Page_0>
<Page_1/>
<Page_2>
<texteditLast></texteditLast>
</Page_2>
</instanceData>
</Forms>
